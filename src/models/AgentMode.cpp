#include "models/AgentMode.h"

#include "models/RawNames.h"

namespace {

constexpr std::array<const char*, 2> kNames{"fast", "max"};

} // namespace

QString toRaw(AgentMode mode)
{
    return RawNames::nameOf(kNames, mode);
}

std::optional<AgentMode> agentModeFromRaw(const QString& raw)
{
    return RawNames::find<AgentMode>(kNames, raw);
}
