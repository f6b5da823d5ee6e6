#pragma once

#include "services/engine/runs/RunController.h"

// Hands a test the runs' parts themselves: a test that puts a part in a state no engine
// operation reaches from outside (an open task row, a stats record, a waiting plan
// choice), or drives one part or route directly. Outside the composition the runs only
// hand out const parts.
class RunPartsSeed {
public:
    explicit RunPartsSeed(RunController& runs) : m_runs(runs) {}

    const RunParts& parts() const { return m_runs.engineParts(); }
    ForegroundRunner& foreground() const { return m_runs.foregroundPart(); }
    BackgroundJobs& background() const { return m_runs.backgroundPart(); }
    RunBuildState& build() const { return m_runs.buildPart(); }
    QueuedPrompt& queued() const { return m_runs.queuedPart(); }
    RunWatchdogs& watchdogs() const { return m_runs.watchdogsPart(); }
    TodoQueueDriver& todos() const { return m_runs.todosPart(); }
    PlanChoice& planChoice() const { return m_runs.planChoicePart(); }
    WorkerMissionEnd& missionEnd() const { return m_runs.missionEndPart(); }
    ThinkingPanel& thinking() const { return m_runs.thinkingPart(); }
    ForegroundWalk& foregroundWalk() const { return m_runs.walkPart(); }

private:
    RunController& m_runs;
};
