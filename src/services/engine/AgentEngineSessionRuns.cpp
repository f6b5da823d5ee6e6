#include "services/engine/AgentEngineSessionRuns.h"

#include "services/engine/runs/RunController.h"

void AgentEngineSessionRuns::stop()
{
    m_runs.stop();
}

void AgentEngineSessionRuns::clearStaleAgentWorkIfCasualSession()
{
    m_runs.watchdogsPart().clearStaleAgentWorkIfCasualSession();
}

void AgentEngineSessionRuns::releaseStaleAgentRunIfNeeded()
{
    m_runs.watchdogsPart().releaseStaleAgentRunIfNeeded();
}

void AgentEngineSessionRuns::startFollowUp(QCoro::Task<void> task)
{
    m_runs.startTask(RunTaskKind::followUp, std::nullopt, nullptr, std::move(task));
}

const AgentSessionStats& AgentEngineSessionRuns::stats() const
{
    return m_runs.build().stats();
}
