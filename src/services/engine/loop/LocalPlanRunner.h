#pragma once

#include "services/ai/AIChatResult.h"
#include "services/chat/ChatAttachmentInferredTask.h"
#include "services/engine/common/AgentRunContext.h"
#include "services/engine/loop/LocalPlanSource.h"
#include "services/engine/loop/PlanFulfillment.h"
#include "services/tools/ToolResult.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>
#include <optional>

class AgentLoop;
class AgentLoopHost;
class AgentLoopObserver;
class LocalPlanActions;
class QObject;

// Ready tool plans run without a model: the calls go through the one tool road exactly
// as a model's would, and afterwards the plan is checked against what it promised.
class LocalPlanRunner {
public:
    explicit LocalPlanRunner(AgentLoop& loop);
    ~LocalPlanRunner();

    // Runs the ready tool plan that the planner has for `prompt` as if a model had asked
    // for its calls: thoughts, progress per call, every call through runOneTool, a stop
    // at a workspace-boundary block, up to three repairs of a failed scaffold, the
    // project document, and one "✅ …" or "❌ … incomplete" summary, a success only when the
    // plan was fulfilled and every call succeeded. A plan without calls that names a
    // built-in action answers with that action's result alone. None when the planner has
    // no plan; the caller then takes its other routes. The execution owns its counters
    // (shown when it runs in the foreground).
    QCoro::Task<std::optional<ToolResult>> executeLocalPlan(
        QString prompt, QString projectRoot, std::optional<QUuid> jobID, bool logToChat,
        QList<ChatAttachment> attachments = {},
        std::optional<ChatAttachmentContext::InferredTask> inferred = std::nullopt);
    // The planner the executions ask (tests hand in their own); absent: the local planner.
    void setLocalPlanSource(LocalPlanSource source);
    // The built-in actions of step-less plans; services install theirs at start-up.
    LocalPlanActions& localPlanActions() const;

private:
    // What the scaffold repairs leave: the last fulfilment check and every tool report so far.
    struct RepairOutcome {
        PlanFulfillment fulfilment;
        QList<ToolResult> results;
    };
    // The plan for a text from the installed source, else the local planner.
    std::optional<LocalIntentRouter::Plan> planFor(const QString& text, const QString& projectRoot,
                                                   const QList<ChatAttachment>& attachments,
                                                   bool requiresCodeFix) const;
    // Fills the execution's stop token and stats publishing from its job.
    void preparePlanRun(const std::optional<QUuid>& jobID, AgentRunContext& run);
    // Announces the plan's notes and steps in the thoughts, the activity and the log.
    void announcePlan(const LocalIntentRouter::Plan& plan, const QString& lowerPrompt);
    // Up to three repairs of a failed scaffold, each followed by a new fulfilment check;
    // `conversation` and `run` belong to the caller, which keeps them alive until it returns.
    QCoro::Task<RepairOutcome> repairFailedScaffold(LocalIntentRouter::Plan plan, PlanFulfillment fulfilment,
                                                    QList<ToolResult> results, QString projectRoot,
                                                    QList<ChatAttachment> attachments, bool requiresCodeFix,
                                                    AIMessages& conversation, bool logToChat,
                                                    std::optional<QUuid> jobID, AgentRunContext& run);

    AgentLoop& m_loop;
    QObject& m_context;
    AgentLoopObserver& m_observer;
    AgentLoopHost& m_host;
    LocalPlanSource m_localPlanSource;
    std::shared_ptr<LocalPlanActions> m_localPlanActions;
};
