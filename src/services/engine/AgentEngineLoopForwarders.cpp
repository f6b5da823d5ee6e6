/*
 * Hands engine calls on to the agent loop behind m_loop, either to the loop itself or to one of
 * the parts it gives out, such as its tools, recovery or local plans. No state is kept and no
 * choice is made here, so behaviour is changed in the part and not in the forwarder. The methods
 * that return a task are plain functions without co_await: they pass back the callee's task, and
 * the caller awaits that one directly. m_loop is dereferenced without a check, so it has to be set
 * before the first call.
 */
#include "services/engine/AgentEngine.h"

#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/ImplementationGate.h"
#include "services/engine/loop/LocalBuildSupport.h"
#include "services/engine/loop/LocalPlanRunner.h"
#include "services/engine/loop/ModelFailure.h"
#include "services/engine/loop/ModelFailureRecovery.h"
#include "services/engine/loop/ModelStepCaller.h"
#include "services/engine/loop/OnCompleteActions.h"
#include "services/engine/loop/PlanFulfillment.h"
#include "services/engine/loop/PostBuildRepairs.h"
#include "services/engine/loop/ToolCallRunner.h"
#include "services/engine/loop/ToolLiveStatus.h"

// The engine's calls that the agent loop answers now.

QCoro::Task<QString> AgentEngine::runLoop(QString userPrompt, std::optional<QString> projectRoot, AgentMode mode,
                                          ModelProfile profile, std::optional<QUuid> jobID,
                                          QList<ChatAttachment> attachments,
                                          std::optional<ChatAttachmentContext::InferredTask> inferred)
{
    // Strings, lists and the profile are moved in because this function's own parameters end when
    // it returns, while the task may still be suspended.
    return m_loop->runLoop(std::move(userPrompt), std::move(projectRoot), mode, std::move(profile), jobID,
                           std::move(attachments), std::move(inferred));
}

// Answers at once rather than through a task, so the three references need to last only for the
// call itself.
PlanFulfillment AgentEngine::codeEditPlanFulfilled(const QString& taskPrompt,
                                                                const std::optional<QString>& projectRoot,
                                                                const AgentSessionStats& stats) const
{
    return m_loop->codeEditPlanFulfilled(taskPrompt, projectRoot, stats);
}

// apiMessages and run are passed through as references, so the caller has to keep both alive until
// the returned task has finished, not just until this call returns.
QCoro::Task<QString> AgentEngine::runOneTool(QString name, QJsonObject args, std::optional<QString> projectRoot,
                                             AIMessages& apiMessages, bool logToChat, std::optional<QUuid> jobID,
                                             AgentRunContext& run)
{
    return m_loop->tools().runOneTool(std::move(name), std::move(args), std::move(projectRoot), apiMessages,
                                      logToChat, jobID, run);
}

QCoro::Task<ModelStepOutcome> AgentEngine::withStepTimeout(double seconds, ModelTurn operation,
                                                                        CancelToken stop)
{
    return m_loop->modelStep().withStepTimeout(seconds, std::move(operation), std::move(stop));
}

QCoro::Task<std::optional<QString>> AgentEngine::recoverFromModelFailure(
    ModelFailure error, QString task, QString projectRoot, QList<ChatAttachment> attachments,
    std::optional<ChatAttachmentContext::InferredTask> inferred, int step, std::optional<double> timeoutSeconds,
    std::optional<qint64> buildsSucceeded)
{
    // The step number and the two optionals go on as they came; an empty timeout or build count
    // gets no default here.
    return m_loop->recovery().recoverFromModelFailure(std::move(error), std::move(task), std::move(projectRoot),
                                                      std::move(attachments), std::move(inferred), step,
                                                      timeoutSeconds, buildsSucceeded);
}

QCoro::Task<QString> AgentEngine::runFollowUpTool(QString name, QJsonObject args, std::optional<QString> projectRoot)
{
    return m_loop->postBuild().runFollowUpTool(std::move(name), std::move(args), std::move(projectRoot));
}

QCoro::Task<OnCompleteOutcome> AgentEngine::fulfillOnCompleteActions(QString projectRoot, bool logToChat)
{
    return m_loop->onComplete().fulfillOnCompleteActions(std::move(projectRoot), logToChat);
}

// Takes the project root first and the prompt second, the reverse of executeLocalPlan. Both are
// QString, so swapped arguments would still compile.
QCoro::Task<bool> AgentEngine::ensureProjectFunctionalGate(QString projectRoot, QString taskPrompt,
                                                           ModelProfile profile)
{
    return m_loop->implementationGate().ensureProjectFunctionalGate(std::move(projectRoot), std::move(taskPrompt),
                                                                    std::move(profile));
}

// Here the prompt comes before the project root. An empty optional as the result is passed back
// untouched for the caller to interpret.
QCoro::Task<std::optional<QString>> AgentEngine::executeLocalPlan(
    QString prompt, QString projectRoot, std::optional<QUuid> jobID, bool logToChat,
    QList<ChatAttachment> attachments, std::optional<ChatAttachmentContext::InferredTask> inferred)
{
    return m_loop->localPlans().executeLocalPlan(std::move(prompt), std::move(projectRoot), jobID, logToChat,
                                                 std::move(attachments), std::move(inferred));
}

void AgentEngine::setLocalPlanSource(LocalPlanSource source)
{
    m_loop->localPlans().setLocalPlanSource(std::move(source));
}

// The engine is const here but the reference is not, so a caller holding a const engine can still
// change the plan actions through it.
LocalPlanActions& AgentEngine::localPlanActions() const
{
    return m_loop->localPlans().localPlanActions();
}

QCoro::Task<QString> AgentEngine::ensureMacAppFolderForDerozuBuild(QString projectRoot, QString prompt)
{
    return m_loop->buildSupport().ensureMacAppFolderForDerozuBuild(std::move(projectRoot), std::move(prompt));
}

void AgentEngine::appendRouteThought(const QString& text)
{
    m_loop->toolStatus().appendRouteThought(text);
}
