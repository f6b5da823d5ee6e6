/*
 * Lets the missions reach the runs and the chat sessions without knowing either. Worker and queue
 * calls go to the background part of the runs, stuck jobs to the watchdogs, light jobs to the
 * mission end and plan questions to the plan choice, each fetched through RunPartsAccess at the
 * time of the call. Messages go to the chat sessions. Nothing is stored besides the two references
 * and the registry function given at construction.
 */
#include "services/engine/AgentEngineMissionHost.h"

#include "services/engine/runs/RunController.h"
#include "services/engine/runs/RunPartsAccess.h"
#include "services/engine/sessions/ChatSessionController.h"

AgentEngineMissionHost::AgentEngineMissionHost(RunController& runs, ChatSessionController& sessions,
                                     std::function<ModelRegistry*()> registry)
    : m_runs(runs), m_sessions(sessions), m_registry(std::move(registry))
{
}

AgentJob AgentEngineMissionHost::prependWorkerJob(const QString& title, const QString& prompt, AgentMode mode,
                                             const QUuid& profileID, int maxSteps)
{
    // The job comes back by value, so editing the returned copy does not change the queued one.
    return RunPartsAccess::background(m_runs).prependWorkerJob(title, prompt, mode, profileID, maxSteps);
}

void AgentEngineMissionHost::processQueue(const QString& context, const std::optional<QString>& projectRoot,
                                     bool useAllSlots)
{
    RunPartsAccess::background(m_runs).processQueue(context, projectRoot, useAllSlots);
}

void AgentEngineMissionHost::enforceQueueCap()
{
    RunPartsAccess::background(m_runs).enforceQueueCap();
}

int AgentEngineMissionHost::workerLimit(AgentMode mode, const QString& prompt) const
{
    return RunPartsAccess::background(m_runs).workerLimit(mode, prompt);
}

void AgentEngineMissionHost::startWorkers(const QString& context, const std::optional<QString>& drainRoot)
{
    // drainRoot is passed on as it is; an empty one gets no replacement here.
    RunPartsAccess::background(m_runs).startWorkers(context, drainRoot);
}

void AgentEngineMissionHost::failStuckBackgroundJobs()
{
    RunPartsAccess::watchdogs(m_runs).failStuckBackgroundJobs();
}

void AgentEngineMissionHost::syncWorkerProgress()
{
    m_runs.syncWorkerProgress();
}

void AgentEngineMissionHost::syncHyperWorkerProgress()
{
    m_runs.syncHyperWorkerProgress();
}

AgentMode AgentEngineMissionHost::lastRunMode() const
{
    return m_runs.lastRunMode();
}

QCoro::Task<QString> AgentEngineMissionHost::executeManifestLightJob(MissionJob job, MissionManifest manifest,
                                                                QString projectRoot)
{
    // Returns the task without awaiting it. The job, manifest and root are moved in because this
    // function's parameters end before the task may have finished.
    return RunPartsAccess::missionEnd(m_runs).executeManifestLightJob(std::move(job), std::move(manifest), std::move(projectRoot));
}

QCoro::Task<TaskOrchestrator::PlanSelection> AgentEngineMissionHost::waitForPlanChoice(QList<PlanOption> options,
                                                                                  QString prompt, ModelProfile model)
{
    // The mission continues only when the caller's co_await on this task gets a selection; this
    // call itself does not block.
    return RunPartsAccess::planChoice(m_runs).wait(std::move(options), std::move(prompt), std::move(model));
}

void AgentEngineMissionHost::appendAppMessage(const QString& text, ChatFailureKind failure)
{
    // Takes no role, unlike appendChatMessage, where the caller states whose message it is.
    m_sessions.appendAppMessage(text, failure);
}

void AgentEngineMissionHost::appendChatMessage(ChatMessageRole role, const QString& text, ChatFailureKind failure)
{
    m_sessions.appendChatMessage(role, text, failure);
}

ModelRegistry* AgentEngineMissionHost::registry() const
{
    // Asked anew each time, so a change of registry is picked up, and the result may be null. The
    // function must not be empty, or the call throws.
    return m_registry();
}
