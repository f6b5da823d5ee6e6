#pragma once

#include <functional>
#include <memory>

class AgentTaskManager;
class ChatEngineGateway;
class ChatHistoryCommands;
class ChatPanelActions;
class LiveState;
class MissionCoordinator;
class RunCommands;
class UserTaskQueue;

// What the workspace's views are given of the agent engine, each part narrowed to what a
// view asks of it: the published values to read, the runs' and the sessions' commands,
// the composer's values. The application draws them from the engine
// (src/app/EngineViewParts.cpp); no view sees the engine. A view keeps what it uses and
// hands its children theirs. Each part must outlive the views.
struct AgentViewParts {
    const LiveState& live;
    RunCommands& runs;
    ChatPanelActions& chatPanel;
    const AgentTaskManager& tasks;
    const MissionCoordinator& missions;
    // The user's to-do queue the runs work through, to read and follow; it changes
    // through the runs' commands.
    const UserTaskQueue& todoQueue;
    // The chat panel's and the chat list's commands.
    ChatHistoryCommands& sessions;
    // The terminal panel's Clear: empties the agent's terminal log.
    std::function<void()> clearTerminalLog;
    // A chat panel's gateway to the engine, one per panel.
    std::function<std::unique_ptr<ChatEngineGateway>()> chatGateway;
};
