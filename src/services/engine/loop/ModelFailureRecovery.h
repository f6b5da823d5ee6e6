#pragma once

#include "models/ChatAttachment.h"
#include "services/chat/ChatAttachmentInferredTask.h"
#include "services/engine/loop/ModelFailure.h"
#include "services/tools/ToolResult.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class AgentLoop;
class AgentLoopHost;
class AgentLoopObserver;
class QObject;

// What the agent still does for the user when a model step fails or outlives its
// time-out: answers from the machine itself, each marked with a note, and otherwise a
// calm word about the slow model instead of a raw error.
class ModelFailureRecovery {
public:
    explicit ModelFailureRecovery(AgentLoop& loop);

    // Answers the task without a model after a failure: run the existing app, report a
    // build that already succeeded, check the project on disk, run a local plan or give
    // an instant reply, each with its note; else, for a slow model with a known time-out,
    // the calm slow-model text for `step`. A success only for a local plan that succeeded
    // and a build that already did. None when nothing applies. An empty
    // `projectRoot` means the install's projects folder; `buildsSucceeded` absent means
    // the shown counters'.
    QCoro::Task<std::optional<ToolResult>> recoverFromModelFailure(
        ModelFailure error, QString task, QString projectRoot, QList<ChatAttachment> attachments,
        std::optional<ChatAttachmentContext::InferredTask> inferred, int step, std::optional<double> timeoutSeconds,
        std::optional<qint64> buildsSucceeded = std::nullopt);
    // The local answers shared by the recovery and the run loop's slow path, in order:
    // the run-only plan, the finished build, the project check, the local plan (unless a
    // plain Mac app build still holds only its shell), the instant reply.
    QCoro::Task<std::optional<ToolResult>> answerLocallyAfterModelFailure(
        ModelFailure error, QString task, QString root, QList<ChatAttachment> attachments,
        std::optional<ChatAttachmentContext::InferredTask> inferred, qint64 buildsSucceeded);

private:
    AgentLoop& m_loop;
    QObject& m_context;
    AgentLoopObserver& m_observer;
    AgentLoopHost& m_host;
};
