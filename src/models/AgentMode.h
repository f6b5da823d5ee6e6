#pragma once

#include <QString>
#include <optional>

// How hard the agent works on a request.
enum class AgentMode {
    fast,
    max,
};

QString toRaw(AgentMode mode); // "fast", "max"
// Exact, case-sensitive match of the raw text.
std::optional<AgentMode> agentModeFromRaw(const QString& raw);
