/*
 * Answers what the live writers ask about the current run by reading the run state at each call,
 * and passes their progress, push and terminal requests on. Nothing is cached here, so an answer
 * holds only for the moment it is given.
 */
#include "services/engine/AgentEngine.h"

// The engine's side of its live part: what the live writers ask of the engine.

std::optional<QUuid> AgentEngine::liveTaskRow() const
{
    // The concurrent task wins: the foreground's own id is the answer only while no concurrent
    // task is set.
    if (runs().foreground().concurrentTaskContext())
        return runs().foreground().concurrentTaskContext();
    return runs().foreground().taskID();
}

bool AgentEngine::isLiveTask(const QUuid& taskID) const
{
    // Either id counts here, unlike in liveTaskRow(), which picks one. An unset id equals no
    // taskID, so with both unset the answer is false.
    return runs().foreground().concurrentTaskContext() == taskID || runs().foreground().taskID() == taskID;
}

bool AgentEngine::liveForegroundBusy() const
{
    return runs().foreground().busy();
}

qint64 AgentEngine::liveBackgroundJobCount() const
{
    return runs().backgroundJobCount();
}

std::optional<QUuid> AgentEngine::liveForegroundTaskID() const
{
    return runs().foreground().taskID();
}

const ModelRegistry* AgentEngine::liveRegistry() const
{
    return registry();
}

const std::optional<ParsedUserJob>& AgentEngine::liveForegroundJob() const
{
    return runs().foreground().activeParsedJob();
}

int AgentEngine::liveBuildAttempt() const
{
    return int(m_runs.build().xcodeBuildAttempt());
}

void AgentEngine::applyLiveProgress(double fraction, const QString& phase, const QString& detail,
                                    const std::optional<QString>& model)
{
    m_progress->apply(fraction, phase, detail, model);
}

void AgentEngine::pushLiveState()
{
    // Host services are optional; without them the request is dropped quietly.
    if (m_hostServices)
        m_hostServices->schedulePush();
}

void AgentEngine::showTerminal()
{
    if (m_workspaceActions)
        m_workspaceActions->showTerminal();
}
