#pragma once

#include "services/engine/runs/RunController.h"

// The runs' parts themselves, for the composition alone: the engine and its adaptors that
// hand the runs' work on to the loop, the missions and the chat sessions, and the tests'
// seed. Everyone else reads a part through the runs' const accessors and changes it
// through RunCommands, RunFlows or an operation of the engine; the accessors here are
// private to those friends.
class RunPartsAccess {
    friend class AgentEngine;
    friend class AgentEngineLoopObserver;
    friend class AgentEngineMissionHost;
    friend class AgentEngineSessionRuns;
    friend class RunPartsSeed; // tests (tests/support)

    // The engine's parts the runs work with (for the steps that end an army).
    static const RunParts& engineParts(const RunController& runs) { return runs.m_parts; }
    static ForegroundRunner& foreground(RunController& runs) { return runs.m_foreground; }
    static BackgroundJobs& background(RunController& runs) { return runs.m_background; }
    static RunBuildState& build(RunController& runs) { return runs.m_build; }
    static QueuedPrompt& queued(RunController& runs) { return runs.m_queued; }
    static RunWatchdogs& watchdogs(RunController& runs) { return runs.m_watchdogs; }
    static TodoQueueDriver& todos(RunController& runs) { return runs.m_todos; }
    static PlanChoice& planChoice(RunController& runs) { return runs.m_planChoice; }
    static WorkerMissionEnd& missionEnd(RunController& runs) { return runs.m_missionEnd; }
    static ThinkingPanel& thinking(RunController& runs) { return runs.m_thinking; }
    static ForegroundWalk& walk(RunController& runs) { return *runs.m_walk; }
};
