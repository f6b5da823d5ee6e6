#pragma once

#include "services/chat/ChatAttachmentInferredTask.h"
#include "services/understanding/RequestReading.h"

#include "models/AgentMode.h"
#include "models/ChatAttachment.h"
#include "models/ModelProfile.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class ActivityRecorder;
class ChatSessionController;
class InstantReply;
class LiveState;
class ModelRegistry;
class QObject;
class RunFlows;
class RunWatchdogs;
class TodoQueueDriver;
struct EntryRequest;
struct MasterTaskIntent;

// The second half of a request that no check of the entry answered: everything the
// dispatch needs (effective prompt, context block, root, intent, mode and profile), then
// the dispatch itself. Main thread only.
class RunPreparation {
public:
    // `registry` gives the bound model registry, null when none is bound; the reading of
    // the attachments on the pool ends with `context` (the engine).
    RunPreparation(const LiveState& live, ActivityRecorder& activity, ChatSessionController& sessions,
                   RunFlows& runs, RunWatchdogs& watchdogs, TodoQueueDriver& todos, InstantReply& instantReply,
                   std::function<ModelRegistry*()> registry, QObject& context);
    RunPreparation(const RunPreparation&) = delete;
    RunPreparation& operator=(const RunPreparation&) = delete;

    // The chat session, the effective prompt and context (attachments are read on the
    // work pool), the root and the chat lock, the intent, the mode and the profile; then
    // the dispatch. Ends at its await once the engine is gone.
    QCoro::Task<void> prepareAndDispatch(EntryRequest request);

    // The folder the run works in: the chat's or the caller's folder checked on disk,
    // then an attached folder, a suggested root or a named sample project. The chat is
    // locked to it.
    std::optional<QString> settleRunRoot(const EntryRequest& request, const std::optional<QString>& chatRoot,
                                         const QString& effectivePrompt,
                                         const std::optional<ChatAttachmentContext::InferredTask>& inferred);

private:
    // What the attachments say: the prompt the run works on, their context block and the
    // task they suggest.
    struct AttachmentReading {
        QString effectivePrompt;
        QString attachmentBlock;
        std::optional<ChatAttachmentContext::InferredTask> inferred;
    };
    // Reads the attachments on the work pool (image analysis, folder listings, file
    // previews); without attachments the text alone.
    QCoro::Task<AttachmentReading> readAttachments(QString text, QList<ChatAttachment> attachments);
    // The chat's or the caller's folder, kept when it holds a project or the request is
    // about to make one there.
    std::optional<QString> givenRoot(const EntryRequest& request, const std::optional<QString>& chatRoot,
                                     const QString& effectivePrompt);
    // The one reading of the prompt the run works on, for the folder it works in.
    static RequestReading readRequest(const EntryRequest& request, const QString& effectivePrompt,
                                      const std::optional<QString>& root);
    // The mode the run takes: `baseMode` (the mode asked for or routed to) after the rules
    // for what the request reads as and what is attached.
    AgentMode runMode(const EntryRequest& request, const AttachmentReading& attached, const RequestReading& reading,
                      AgentMode baseMode) const;

    const LiveState& m_live;
    ActivityRecorder& m_activity;
    ChatSessionController& m_sessions;
    RunFlows& m_runs;
    RunWatchdogs& m_watchdogs;
    TodoQueueDriver& m_todos;
    InstantReply& m_instantReply;
    const std::function<ModelRegistry*()> m_registry;
    QObject& m_context;
};
