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

// The time one model step of the agent loop may take, read anew on every call: a remote
// provider answers quickly, so 45 s while one is switched on with a key and a base URL;
// otherwise the local setting, which defaults to an hour for slow local models.
double stepTimeoutSeconds(AgentMode mode);
