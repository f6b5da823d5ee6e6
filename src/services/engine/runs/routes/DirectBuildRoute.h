#pragma once

#include "services/engine/runs/routes/ForegroundRoute.h"

class ActivityRecorder;
class AgentLoop;
class ChatSessionController;
class QObject;

// The AI direct build and the fast Mac build: one coding agent writes the whole app.
class DirectBuildRoute {
public:
    // What the direct build works with: the thoughts, the loop, the chat, and the
    // engine its coroutine checks after each wait.
    struct Parts {
        QObject& owner;
        ActivityRecorder& activity;
        AgentLoop& agentLoop;
        ChatSessionController& sessions;
    };

    explicit DirectBuildRoute(Parts parts) : m_parts(parts) {}

    // Prepares the single-coder build (prompt additions, project folder) for the worker
    // rows; true when the run ended (stopped while the folder was prepared), false when
    // the worker rows take it on.
    QCoro::Task<bool> run(std::shared_ptr<ForegroundRun> run);

private:
    const Parts m_parts;
};
