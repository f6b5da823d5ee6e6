#pragma once

#include "services/engine/runs/routes/ForegroundRoute.h"

class ActivityRecorder;
class ChatReplyWriter;
class ChatSessionController;
class ProgressReporter;
class QObject;

// The foreground routes that only talk: the Ask-mode reply and the chat reply, each one
// model call without tools.
class ChatReplyRoutes {
public:
    // What the reply routes work with: the thoughts, the bar, the chat, the writer of
    // the reply, and the engine their pool work runs under.
    struct Parts {
        QObject& owner;
        ActivityRecorder& activity;
        ProgressReporter& progress;
        ChatSessionController& sessions;
        ChatReplyWriter& replyWriter;
    };

    explicit ChatReplyRoutes(Parts parts) : m_parts(parts) {}

    // The Ask-mode reply and the chat reply; true when the run ended.
    QCoro::Task<bool> run(std::shared_ptr<ForegroundRun> run);

private:
    const Parts m_parts;
};
