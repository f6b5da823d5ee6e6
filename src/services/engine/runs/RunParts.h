#pragma once

#include "services/engine/runs/ForegroundParts.h"
#include "services/engine/runs/QueuedPrompt.h"

class AgentTaskManager;
class ChatPanelActions;
class EngineHostServices;
class EngineWorkspaceActions;
class LiveHeartbeat;
class ManifestDispatch;
class MissionProgress;
class ReasoningTrace;
class TaskLiveLines;

// The engine's parts the runs' own parts (background jobs, watchdogs, the live panel,
// the to-do driver, agent tasks) work with: those of the foreground walk and the rest of
// the live surfaces, the task rows and the engine's request entry. The run parts
// themselves are not among them: each is handed the siblings it uses in its own
// constructor, and the flows that cross them as `RunFlows`.
struct RunParts : ForegroundParts {
    TaskLiveLines& taskLines;
    ReasoningTrace& trace;
    LiveHeartbeat& heartbeat;
    ChatPanelActions& chatPanel;
    AgentTaskManager& taskManager;
    MissionProgress& missionProgress;
    ManifestDispatch& manifestDispatch;
    // Either may be absent (tests, command-line modes).
    EngineWorkspaceActions* workspaceActions;
    EngineHostServices* hostServices;
    // Enters a request as the chat does (AgentEngine::send).
    QueuedPrompt::Send send;
};
