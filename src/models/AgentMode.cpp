/*
 * Maps agent modes to raw text and back through one table that must follow the enum's order.
 */
#include "models/AgentMode.h"

#include "models/RawNames.h"

namespace {

constexpr std::array<const char*, 2> kAgentModeNames{"fast", "max"};

} // namespace

QString toRaw(AgentMode mode)
{
    return RawNames::nameOf(kAgentModeNames, mode);
}

std::optional<AgentMode> agentModeFromRaw(const QString& raw)
{
    return RawNames::find<AgentMode>(kAgentModeNames, raw);
}
