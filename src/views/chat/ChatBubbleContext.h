#pragma once

#include "views/agent/DerozuLiveChatPanel.h"

#include <QUuid>
#include <functional>

class AgentTaskManager;
class ChatPanelActions;
class ChatPanelController;
class LiveState;
class RunCommands;
class WorkspaceStore;

// What the chat rows act on: the engine's transcript, runs and tasks, the workspace's
// canvas and panels, and the panel's controller for editing and resending.
struct ChatBubbleContext {
    const LiveState& live;
    RunCommands& runs;
    ChatPanelActions& chatPanel;
    const AgentTaskManager& tasks;
    WorkspaceStore& workspace;
    ChatPanelController& controller;
    // The panel's remembered expansion of task rows (AgentCenterView::taskExpandedBinding).
    std::function<DerozuLiveChatPanel::Binding(const QUuid& taskID, bool fallback)> taskExpanded;
};
