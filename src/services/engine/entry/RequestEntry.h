#pragma once

#include "services/engine/entry/InstantReply.h"
#include "services/engine/runs/PreparedRequest.h"
#include "services/engine/entry/ProjectNamingFlow.h"
#include "services/engine/entry/ReadinessAnswer.h"
#include "services/engine/entry/RunPreparation.h"

#include "models/AgentMode.h"
#include "models/ModelProfile.h"

#include <QString>
#include <functional>
#include <optional>

class ActivityRecorder;
class ChatPanelActions;
class ChatSessionController;
class EngineHostServices;
class EngineWorkspaceActions;
class LiveState;
class ModelRegistry;
class PostBuildRepairs;
class QObject;
class ReasoningTrace;
class RunFlows;
class RunWatchdogs;
class TodoQueueDriver;
class RunStatusLine;
class ToolLiveStatus;
struct EntryRequest;

// Where every request enters the engine: the chat, the to-do queue, the queued prompt,
// the end-to-end prompt and remote tasks. An ordered table of checks may answer the
// request at once without a model (project commands, memory relief answers, small talk,
// readiness questions, a crash resume, the naming of a new project); a request that no
// check answers is prepared and dispatched. Owns the parts that answer those requests.
// Main thread only; it never waits.
class RequestEntry {
public:
    // The engine's parts the entry and the parts it owns work with; each must outlive the
    // entry.
    struct Siblings {
        LiveState& live;
        ActivityRecorder& activity;
        ReasoningTrace& trace;
        RunStatusLine& statusLine;
        ChatPanelActions& chatPanel;
        ChatSessionController& sessions;
        // The runs' flows (start, dispatch, Stop), and the two run parts the checks use:
        // the to-do queue a request may come from and the watchdogs run before a request.
        RunFlows& runs;
        TodoQueueDriver& todos;
        RunWatchdogs& watchdogs;
        // The agent loop's route thoughts and its follow-up tool runs.
        ToolLiveStatus& toolStatus;
        PostBuildRepairs& postBuild;
        // The bound model registry; null when none is bound.
        std::function<ModelRegistry*()> registry;
        // What the engine asks of the workspace and of the application; either may be null.
        EngineWorkspaceActions* workspaceActions;
        EngineHostServices* hostServices;
        // The owner whose end ends the entry's work on the pool (the engine).
        QObject& context;
    };

    explicit RequestEntry(const Siblings& siblings);
    RequestEntry(const RequestEntry&) = delete;
    RequestEntry& operator=(const RequestEntry&) = delete;

    // Walks the checks in order until one answers; otherwise hands the request to the run
    // preparation, which dispatches it. Everything it does shows in the published state.
    void send(const QString& prompt, const QString& context, const std::optional<QString>& projectRoot,
              const std::optional<AgentMode>& mode, const std::optional<ModelProfile>& profile, bool queueJob,
              RequestOrigin origin);

    // Naming a new project and moving the chat to a named one.
    ProjectNamingFlow& naming() { return m_naming; }
    const ProjectNamingFlow& naming() const { return m_naming; }
    // "Is my project ready?" answered from the disk.
    ReadinessAnswer& readiness() { return m_readiness; }
    // Small talk answered on the spot.
    InstantReply& instantReply() { return m_instantReply; }
    // The second half of a request no check answered.
    RunPreparation& preparation() { return m_preparation; }

private:
    // One check of the entry, in the table `send` walks: true when it answered the
    // request (the walk ends there), false when the request goes on.
    struct Check {
        const char* name;
        bool (RequestEntry::*answer)(EntryRequest&);
    };

    // ---- before the request is read ----
    bool releaseStaleRunAndRecordActivity(EntryRequest& request);
    bool answerNothingToSend(EntryRequest& request);
    bool endStoppedWord(EntryRequest& request);
    bool clearStuckRunAndInvalidLock(EntryRequest& request);
    bool answerWithoutModels(EntryRequest& request);
    bool keepLatestSendAndTakeAttachments(EntryRequest& request);
    bool applyTypingCorrection(EntryRequest& request);
    // ---- project commands ----
    bool answerDeleteProject(EntryRequest& request);
    bool answerDeleteProjects(EntryRequest& request);
    bool answerListProjects(EntryRequest& request);
    // ---- answers to the memory relief plan ----
    bool answerSwapConfirmation(EntryRequest& request);
    bool answerOffloadConfirmation(EntryRequest& request);
    bool answerMemoryQuestion(EntryRequest& request);
    // ---- the chat's project and questions that need no model ----
    bool answerSwitchProject(EntryRequest& request);
    bool answerCasualStatusQuestion(EntryRequest& request);
    bool answerReadinessQuestion(EntryRequest& request);
    bool answerChatOnlyQuestion(EntryRequest& request);
    bool moveChatToCrossProject(EntryRequest& request);
    bool answerResumeAfterCrash(EntryRequest& request);
    // ---- new projects ----
    bool answerProjectNameReply(EntryRequest& request);
    bool answerCreateProject(EntryRequest& request);

    // Ends a request that the naming flow answered with `result` (the marker or the path
    // of the project the chat now works in).
    void concludeNaming(const QString& result);
    // Completes the active to-do when the request ended here.
    void finish();

    const Siblings m_parts;
    ProjectNamingFlow m_naming;
    ReadinessAnswer m_readiness;
    InstantReply m_instantReply;
    RunPreparation m_preparation;
};
