/*
 * Turns chat modes into raw text and back through one table, matched to the enum by position, so
 * both must change together.
 */
#include "models/AgentChatMode.h"

#include "models/RawNames.h"

namespace {

constexpr std::array<const char*, 4> kAgentChatModeNames{"ask", "plan", "debug", "multitask"};

} // namespace

QString toRaw(AgentChatMode mode)
{
    return RawNames::nameOf(kAgentChatModeNames, mode);
}

std::optional<AgentChatMode> agentChatModeFromRaw(const QString& raw)
{
    return RawNames::find<AgentChatMode>(kAgentChatModeNames, raw);
}
