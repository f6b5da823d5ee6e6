/*
 * Passes requests on to the run controller and the chat session controller and holds no queue or
 * mission state itself. Queue and worker calls go to the controller's background part, stuck jobs
 * to its watchdogs, light manifest jobs to its mission end and plan choices to its plan choice;
 * messages go to the chat sessions. Nothing is checked or altered on the way, so caps and limits
 * are decided by the receiving parts.
 */
#include "services/engine/EngineMissionHost.h"

#include "services/engine/runs/RunController.h"
#include "services/engine/sessions/ChatSessionController.h"

// The registry comes as a callable, not a pointer, so registry() asks for it again on each call
// and follows one that is set or replaced later. An empty callable would make registry() throw
// std::bad_function_call.
EngineMissionHost::EngineMissionHost(RunController& runs, ChatSessionController& sessions,
                                     std::function<ModelRegistry*()> registry)
    : m_runs(runs), m_sessions(sessions), m_registry(std::move(registry))
{
}

AgentJob EngineMissionHost::prependWorkerJob(const QString& title, const QString& prompt, AgentMode mode,
                                             const QUuid& profileID, int maxSteps)
{
    return m_runs.background().prependWorkerJob(title, prompt, mode, profileID, maxSteps);
}

void EngineMissionHost::processQueue(const QString& context, const std::optional<QString>& projectRoot,
                                     bool useAllSlots)
{
    m_runs.background().processQueue(context, projectRoot, useAllSlots);
}

void EngineMissionHost::enforceQueueCap()
{
    m_runs.background().enforceQueueCap();
}

int EngineMissionHost::workerLimit(AgentMode mode, const QString& prompt) const
{
    return m_runs.background().workerLimit(mode, prompt);
}

void EngineMissionHost::startWorkers(const QString& context, const std::optional<QString>& drainRoot)
{
    m_runs.background().startWorkers(context, drainRoot);
}

void EngineMissionHost::failStuckBackgroundJobs()
{
    m_runs.watchdogs().failStuckBackgroundJobs();
}

void EngineMissionHost::syncWorkerProgress()
{
    m_runs.syncWorkerProgress();
}

void EngineMissionHost::syncHyperWorkerProgress()
{
    m_runs.syncHyperWorkerProgress();
}

AgentMode EngineMissionHost::lastRunMode() const
{
    return m_runs.lastRunMode();
}

QCoro::Task<QString> EngineMissionHost::executeManifestLightJob(MissionJob job, MissionManifest manifest,
                                                                QString projectRoot)
{
    // Returns the mission end's own task without being a coroutine itself, so no extra coroutine
    // frame stands between the caller and that work.
    return m_runs.missionEnd().executeManifestLightJob(std::move(job), std::move(manifest), std::move(projectRoot));
}

QCoro::Task<TaskOrchestrator::PlanSelection> EngineMissionHost::waitForPlanChoice(QList<PlanOption> options,
                                                                                  QString prompt, ModelProfile model)
{
    return m_runs.planChoice().wait(std::move(options), std::move(prompt), std::move(model));
}

void EngineMissionHost::appendAppMessage(const QString& text)
{
    m_sessions.appendAppMessage(text);
}

void EngineMissionHost::appendChatMessage(ChatMessageRole role, const QString& text)
{
    m_sessions.appendChatMessage(role, text);
}

ModelRegistry* EngineMissionHost::registry() const
{
    return m_registry();
}
