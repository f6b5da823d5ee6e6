/*
 * Names the kinds of thinking line and finds them again by name, both from one table kept in the
 * order of the enum's cases.
 */
#include "models/AgentThinkingLine.h"

#include "models/RawNames.h"

namespace {
constexpr std::array<const char*, 4> kThinkingLineKindNames = {"thought", "action", "planning", "done"};
}

QString toRaw(AgentThinkingLineKind kind)
{
    return RawNames::nameOf(kThinkingLineKindNames, kind);
}

std::optional<AgentThinkingLineKind> agentThinkingLineKindFromRaw(const QString& raw)
{
    return RawNames::find<AgentThinkingLineKind>(kThinkingLineKindNames, raw);
}
