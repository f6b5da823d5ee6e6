#include "services/engine/AgentEngineMissionHost.h"

#include "services/engine/runs/RunController.h"
#include "services/engine/sessions/ChatSessionController.h"

AgentEngineMissionHost::AgentEngineMissionHost(RunController& runs, ChatSessionController& sessions,
                                     std::function<ModelRegistry*()> registry)
    : m_runs(runs), m_sessions(sessions), m_registry(std::move(registry))
{
}

AgentJob AgentEngineMissionHost::prependWorkerJob(const QString& title, const QString& prompt, AgentMode mode,
                                             const QUuid& profileID, int maxSteps)
{
    return m_runs.background().prependWorkerJob(title, prompt, mode, profileID, maxSteps);
}

void AgentEngineMissionHost::processQueue(const QString& context, const std::optional<QString>& projectRoot,
                                     bool useAllSlots)
{
    m_runs.background().processQueue(context, projectRoot, useAllSlots);
}

void AgentEngineMissionHost::enforceQueueCap()
{
    m_runs.background().enforceQueueCap();
}

int AgentEngineMissionHost::workerLimit(AgentMode mode, const QString& prompt) const
{
    return m_runs.background().workerLimit(mode, prompt);
}

void AgentEngineMissionHost::startWorkers(const QString& context, const std::optional<QString>& drainRoot)
{
    m_runs.background().startWorkers(context, drainRoot);
}

void AgentEngineMissionHost::failStuckBackgroundJobs()
{
    m_runs.watchdogs().failStuckBackgroundJobs();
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
    return m_runs.missionEnd().executeManifestLightJob(std::move(job), std::move(manifest), std::move(projectRoot));
}

QCoro::Task<TaskOrchestrator::PlanSelection> AgentEngineMissionHost::waitForPlanChoice(QList<PlanOption> options,
                                                                                  QString prompt, ModelProfile model)
{
    return m_runs.planChoice().wait(std::move(options), std::move(prompt), std::move(model));
}

void AgentEngineMissionHost::appendAppMessage(const QString& text)
{
    m_sessions.appendAppMessage(text);
}

void AgentEngineMissionHost::appendChatMessage(ChatMessageRole role, const QString& text)
{
    m_sessions.appendChatMessage(role, text);
}

ModelRegistry* AgentEngineMissionHost::registry() const
{
    return m_registry();
}
