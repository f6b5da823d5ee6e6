#pragma once

#include "models/AgentMode.h"
#include "models/ChatAttachment.h"
#include "models/ModelProfile.h"
#include "services/ai/AIChatResult.h"
#include "services/chat/ChatAttachmentInferredTask.h"
#include "services/engine/common/AgentRunContext.h"
#include "services/tools/ToolCallParsing.h"
#include "services/understanding/RequestReading.h"

#include <QCoroTask>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

class AgentLoopHost;
struct PlanFulfillment;
class AgentLoopObserver;
class ImplementationGate;
class LocalBuildSupport;
class LocalPlanRunner;
class ModelFailureRecovery;
class ModelStepCaller;
class OnCompleteActions;
class PostBuildRepairs;
class QObject;
class RunLoopFallback;
class ToolCallRunner;
class ToolLiveStatus;

// The agent's model <-> tool loop and the parts it works with: the model step, the one
// tool road, the build follow-through, local plans and the recovery when the models
// fail. It reports through its observer and asks its host; its coroutines end with the
// context object (their pool calls, timers and model calls are bound to it, and every
// resumption checks that it still exists). Main thread only.
class AgentLoop {
public:
    AgentLoop(QObject& context, AgentLoopObserver& observer, AgentLoopHost& host);
    ~AgentLoop();
    AgentLoop(const AgentLoop&) = delete;
    AgentLoop& operator=(const AgentLoop&) = delete;

    QObject& context() const { return m_context; }
    AgentLoopObserver& observer() const { return m_observer; }
    AgentLoopHost& host() const { return m_host; }

    ModelStepCaller& modelStep() const { return *m_modelStep; }
    RunLoopFallback& fallback() const { return *m_fallback; }
    ModelFailureRecovery& recovery() const { return *m_recovery; }
    ToolCallRunner& tools() const { return *m_tools; }
    ToolLiveStatus& toolStatus() const { return *m_toolStatus; }
    PostBuildRepairs& postBuild() const { return *m_postBuild; }
    OnCompleteActions& onComplete() const { return *m_onComplete; }
    ImplementationGate& implementationGate() const { return *m_implementationGate; }
    LocalPlanRunner& localPlans() const { return *m_localPlans; }
    LocalBuildSupport& buildSupport() const { return *m_buildSupport; }

    // The agent's model <-> tool loop for one task; returns the answer text. The run
    // owns its counters and conversation. Throws AgentRunCancelled when stopped at a
    // step boundary, and what the failed-model-step fallback throws.
    // `statsOut`, when given, receives the run's counters however the run ends.
    // `reading`, the request's reading, is what the run decides by when its task is that
    // request; otherwise the task is read once as the run starts.
    QCoro::Task<QString> runLoop(QString userPrompt, std::optional<QString> projectRoot, AgentMode mode,
                                 ModelProfile profile, std::optional<QUuid> jobID = std::nullopt,
                                 QList<ChatAttachment> attachments = {},
                                 std::optional<ChatAttachmentContext::InferredTask> inferred = std::nullopt,
                                 std::shared_ptr<AgentSessionStats> statsOut = nullptr,
                                 std::optional<RequestReading> reading = std::nullopt);
    // Whether a code edit that the task plans has happened, judged on `stats` of the run.
    PlanFulfillment codeEditPlanFulfilled(const QString& taskPrompt,
                                                       const std::optional<QString>& projectRoot,
                                                       const AgentSessionStats& stats) const;
    // The same for the task's job as already parsed.
    PlanFulfillment codeEditPlanFulfilled(const QString& taskPrompt, const ParsedUserJob& job,
                                          const std::optional<QString>& projectRoot,
                                          const AgentSessionStats& stats) const;

private:
    // Where in the run a reply's calls are made, and by which model.
    struct LoopStep {
        int step = 0;
        int maxSteps = 0;
        const ModelProfile& used;
    };
    // The profile that answers: the registry's resolution of the asked one, the fallback said.
    QCoro::Task<ModelProfile> answeringProfile(ModelProfile asked);
    // The system prompt for the run's task and mode, the user's prompt, and the live web
    // context and the mission's text when they apply.
    QCoro::Task<AIMessages> openingConversation(QString userPrompt, std::optional<QString> projectRoot, AgentMode mode,
                                                std::optional<QUuid> jobID, const AgentRunContext& run);
    // Notes where a reply came from and its reasoning; throws for a reply cut off or refused.
    void noteReply(const AIChatResult& reply, const ModelProfile& used, int step, int maxSteps);
    // In max mode with super max on, the ensemble's "still missing" message, when it has one.
    QCoro::Task<void> reviewCompleteness(const ModelProfile& profile, AgentMode mode, const QString& reply, int step,
                                         const AgentRunContext& run, AIMessages& conversation);
    // Runs a reply's calls one after another in the run's folder, answering the unrunnable
    // ones in their place.
    QCoro::Task<void> runReplyCalls(QList<ToolExecutor::ParsedToolCall> calls, const LoopStep& at,
                                    std::optional<QUuid> jobID, AgentRunContext& run, AIMessages& conversation);
    // Whether the task, or the request it is a slice of, asks only for an answer.
    bool answerIsTheWork(const QString& task) const;
    // Fills the run's stop token and stats publishing from its job; whether it runs in the background.
    bool prepareRunContext(const std::optional<QUuid>& jobID, AgentRunContext& run);
    // Announces one model step in the progress, the live status, the thoughts and the chat.
    void announceModelStep(const std::optional<QUuid>& jobID, int step, int maxSteps, const ModelProfile& used,
                           const AgentRunContext& run, bool isBackground);
    // The tool calls of a reply, with Swift files salvaged from markdown when a build needs them.
    QList<ToolExecutor::ParsedToolCall> callsOfReply(const AIChatResult& reply,
                                                     const std::optional<QString>& projectRoot, const QString& task);
    // Announces one tool call of a reply in the progress, the thinking panel and the chat.
    void announceToolCall(const ToolExecutor::ParsedToolCall& call, int step, int maxSteps, qsizetype index,
                          qsizetype count, const ModelProfile& used, const std::optional<QUuid>& jobID,
                          const AgentRunContext& run);
    // The answer of a text reply, or none after appending the corrective messages for undone work.
    // A check that the model leaves unmet after a few corrections ends the run as failed
    // (StepFailedError with the check's reason) rather than spending every step on it.
    std::optional<QString> acceptTextReply(const AIChatResult& reply, const QString& task,
                                           const std::optional<QString>& projectRoot, AgentRunContext& run,
                                           bool lastStep, const ModelProfile& profile, AIMessages& conversation);

    QObject& m_context;
    AgentLoopObserver& m_observer;
    AgentLoopHost& m_host;
    std::unique_ptr<ModelStepCaller> m_modelStep;
    std::unique_ptr<RunLoopFallback> m_fallback;
    std::unique_ptr<ModelFailureRecovery> m_recovery;
    std::unique_ptr<ToolCallRunner> m_tools;
    std::unique_ptr<ToolLiveStatus> m_toolStatus;
    std::unique_ptr<PostBuildRepairs> m_postBuild;
    std::unique_ptr<OnCompleteActions> m_onComplete;
    std::unique_ptr<ImplementationGate> m_implementationGate;
    std::unique_ptr<LocalPlanRunner> m_localPlans;
    std::unique_ptr<LocalBuildSupport> m_buildSupport;
};
