#pragma once

#include <QCoroTask>
#include <memory>

class ActivityRecorder;
class AgentLoop;
class ChatSessionController;
class ForegroundWalk;
class QObject;
struct ForegroundRun;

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

    DirectBuildRoute(Parts parts, ForegroundWalk& walk) : m_parts(parts), m_walk(walk) {}

    // Prepares the single-coder build (prompt additions, project folder) and hands it to
    // the worker routes; always ends the run.
    QCoro::Task<void> run(std::shared_ptr<ForegroundRun> run);

private:
    const Parts m_parts;
    ForegroundWalk& m_walk;
};
