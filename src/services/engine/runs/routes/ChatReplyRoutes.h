#pragma once

#include <QCoroTask>
#include <memory>

class AgentEngine;
struct ForegroundRun;

// The foreground routes that only talk: the Ask-mode reply and the chat reply, each one
// model call without tools.
class ChatReplyRoutes {
public:
    explicit ChatReplyRoutes(AgentEngine& engine) : m_engine(engine) {}

    // The Ask-mode reply and the chat reply; true when the run ended.
    QCoro::Task<bool> run(std::shared_ptr<ForegroundRun> run);

private:
    AgentEngine& m_engine;
};
