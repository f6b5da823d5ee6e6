#pragma once

#include <QCoroTask>
#include <memory>

class ActivityRecorder;
class ChatSessionController;
class ForegroundWalk;
class ProgressReporter;
class QObject;
struct ForegroundRun;

// The foreground routes that only talk: the Ask-mode reply and the chat reply, each one
// model call without tools.
class ChatReplyRoutes {
public:
    // What the reply routes work with: the thoughts, the bar, the chat, and the
    // engine their pool work runs under.
    struct Parts {
        QObject& owner;
        ActivityRecorder& activity;
        ProgressReporter& progress;
        ChatSessionController& sessions;
    };

    ChatReplyRoutes(Parts parts, ForegroundWalk& walk) : m_parts(parts), m_walk(walk) {}

    // The Ask-mode reply and the chat reply; true when the run ended.
    QCoro::Task<bool> run(std::shared_ptr<ForegroundRun> run);

private:
    const Parts m_parts;
    ForegroundWalk& m_walk;
};
