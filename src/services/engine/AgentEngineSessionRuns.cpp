#include "services/engine/AgentEngineSessionRuns.h"

#include "services/engine/runs/RunController.h"
#include "services/engine/runs/RunPartsAccess.h"

void AgentEngineSessionRuns::stop()
{
    m_runs.stop();
}

void AgentEngineSessionRuns::clearStaleAgentWorkIfCasualSession()
{
    RunPartsAccess::watchdogs(m_runs).clearStaleAgentWorkIfCasualSession();
}

void AgentEngineSessionRuns::releaseStaleAgentRunIfNeeded()
{
    RunPartsAccess::watchdogs(m_runs).releaseStaleAgentRunIfNeeded();
}

void AgentEngineSessionRuns::startFollowUp(QCoro::Task<void> task)
{
    m_runs.startTask(RunTaskKind::followUp, std::nullopt, nullptr, std::move(task));
}

const AgentSessionStats& AgentEngineSessionRuns::stats() const
{
    return m_runs.build().stats();
}
