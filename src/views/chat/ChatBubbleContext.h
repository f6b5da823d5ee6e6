#pragma once

#include "views/agent/DerozuLiveChatPanel.h"

#include <QUuid>
#include <functional>

class AgentEngine;
class ChatPanelController;
class WorkspaceStore;

// What the chat rows act on: the engine's transcript and tasks, the workspace's canvas
// and panels, and the panel's controller for editing and resending.
struct ChatBubbleContext {
    AgentEngine& engine;
    WorkspaceStore& workspace;
    ChatPanelController& controller;
    // The panel's remembered expansion of task rows (AgentCenterView::taskExpandedBinding).
    std::function<DerozuLiveChatPanel::Binding(const QUuid& taskID, bool fallback)> taskExpanded;
};
