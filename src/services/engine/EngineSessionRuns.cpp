/*
 * Gives session code a narrow way to stop, tidy up and extend runs, forwarding each call to the
 * run controller or its watchdogs.
 */
#include "services/engine/EngineSessionRuns.h"

#include "services/engine/runs/RunController.h"

void EngineSessionRuns::stop()
{
    m_runs.stop();
}

void EngineSessionRuns::clearStaleAgentWorkIfCasualSession()
{
    m_runs.watchdogs().clearStaleAgentWorkIfCasualSession();
}

void EngineSessionRuns::releaseStaleAgentRunIfNeeded()
{
    m_runs.watchdogs().releaseStaleAgentRunIfNeeded();
}

void EngineSessionRuns::startFollowUp(QCoro::Task<void> task)
{
    // QCoro::Task is move-only, so the caller gives the task up here.
    m_runs.startTask(RunTaskKind::followUp, std::nullopt, nullptr, std::move(task));
}

const AgentSessionStats& EngineSessionRuns::stats() const
{
    return m_runs.build().stats();
}
