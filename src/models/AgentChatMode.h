#pragma once

#include <QString>
#include <optional>

// The composer's chat mode, stored as its raw text under "ws.agentChatMode".
enum class AgentChatMode {
    ask,
    plan,
    debug,
    multitask,
};

QString toRaw(AgentChatMode mode); // "ask", "plan", "debug", "multitask"
// Exact, case-sensitive match of the raw text.
std::optional<AgentChatMode> agentChatModeFromRaw(const QString& raw);
