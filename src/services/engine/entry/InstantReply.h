#pragma once

#include <QString>

class AgentEngine;

// Small talk answered on the spot without a model. Main thread only.
class InstantReply {
public:
    explicit InstantReply(AgentEngine& engine);
    InstantReply(const InstantReply&) = delete;
    InstantReply& operator=(const InstantReply&) = delete;

    // Stops all work first, then adds the user's row and the canned answer, saves the
    // chat and schedules one cloud push.
    void handleInstantChatReply(const QString& prompt);

private:
    AgentEngine& m_engine;
};
