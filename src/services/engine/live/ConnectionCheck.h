#pragma once

#include "services/ai/AIChatResult.h"

#include <QCoroTask>

class AgentEngine;

// The engine's link to its model server: the connection line of the chat header and the
// route lines the model client reports. Main thread only.
class ConnectionCheck {
public:
    explicit ConnectionCheck(AgentEngine& engine);

    // Tests the active profile's connection and sets the connection line; nothing
    // without a registry, and nothing once the engine or the registry is gone.
    QCoro::Task<void> pingServer();
    // The model client's route callback: callable from any thread, it shows each route on
    // the main thread unless it speaks of keys, and does nothing once the engine is gone.
    AITextCallback aiRouteLogger();

private:
    AgentEngine& m_engine;
};
