#pragma once

#include <QCoroTask>

class AgentEngine;

// The engine's link to its model server: the connection line of the chat header. Main
// thread only.
class ConnectionCheck {
public:
    explicit ConnectionCheck(AgentEngine& engine);

    // Tests the active profile's connection and sets the connection line; nothing
    // without a registry, and nothing once the engine or the registry is gone.
    QCoro::Task<void> pingServer();

private:
    AgentEngine& m_engine;
};
