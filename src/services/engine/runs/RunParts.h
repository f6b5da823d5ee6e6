#pragma once

#include "services/engine/runs/ForegroundParts.h"
#include "services/engine/runs/QueuedPrompt.h"

class AgentTaskManager;
class ChatPanelActions;
class EngineHostServices;
class EngineWorkspaceActions;
class ForegroundWalk;
class LiveHeartbeat;
class ManifestDispatch;
class MissionProgress;
class ReasoningTrace;
class TaskLiveLines;

// The engine's parts the runs' own parts (background jobs, watchdogs, the live panel,
// the to-do driver, agent tasks) work with: those of the foreground walk and the rest of
// the live surfaces, the task rows, the walk itself and the engine's request entry.
struct RunParts : ForegroundParts {
    TaskLiveLines& taskLines;
    ReasoningTrace& trace;
    LiveHeartbeat& heartbeat;
    ChatPanelActions& chatPanel;
    AgentTaskManager& taskManager;
    MissionProgress& missionProgress;
    ManifestDispatch& manifestDispatch;
    ForegroundWalk& foregroundWalk;
    // Either may be absent (tests, command-line modes).
    EngineWorkspaceActions* workspaceActions;
    EngineHostServices* hostServices;
    // Enters a request as the chat does (AgentEngine::send).
    QueuedPrompt::Send send;
};
