#pragma once

#include <QCoroTask>
#include <memory>

class ForegroundWalk;
struct ForegroundParts;
struct ForegroundRun;

// The foreground routes that only talk: the Ask-mode reply and the chat reply, each one
// model call without tools.
class ChatReplyRoutes {
public:
    ChatReplyRoutes(const ForegroundParts& parts, ForegroundWalk& walk) : m_parts(parts), m_walk(walk) {}

    // The Ask-mode reply and the chat reply; true when the run ended.
    QCoro::Task<bool> run(std::shared_ptr<ForegroundRun> run);

private:
    const ForegroundParts& m_parts;
    ForegroundWalk& m_walk;
};
