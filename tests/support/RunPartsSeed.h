#pragma once

#include "services/engine/runs/RunPartsAccess.h"

// Hands a test the runs' parts themselves: a test that puts a part in a state no engine
// operation reaches from outside (an open task row, a stats record, a waiting plan
// choice), or drives one part or route directly. Outside the composition the runs only
// hand out const parts.
class RunPartsSeed {
public:
    explicit RunPartsSeed(RunController& runs) : m_runs(runs) {}

    const RunParts& parts() const { return RunPartsAccess::engineParts(m_runs); }
    ForegroundRunner& foreground() const { return RunPartsAccess::foreground(m_runs); }
    BackgroundJobs& background() const { return RunPartsAccess::background(m_runs); }
    RunBuildState& build() const { return RunPartsAccess::build(m_runs); }
    QueuedPrompt& queued() const { return RunPartsAccess::queued(m_runs); }
    RunWatchdogs& watchdogs() const { return RunPartsAccess::watchdogs(m_runs); }
    TodoQueueDriver& todos() const { return RunPartsAccess::todos(m_runs); }
    PlanChoice& planChoice() const { return RunPartsAccess::planChoice(m_runs); }
    WorkerMissionEnd& missionEnd() const { return RunPartsAccess::missionEnd(m_runs); }
    ThinkingPanel& thinking() const { return RunPartsAccess::thinking(m_runs); }
    ForegroundWalk& foregroundWalk() const { return RunPartsAccess::walk(m_runs); }

private:
    RunController& m_runs;
};
