/*
 * Gives work-trace kinds their raw name and symbol and finds a kind by its name. Both tables
 * follow the enum's order, so entry 6 is "deploy" with "arrow.up.circle"; a new kind must be put
 * at the same place in each.
 */
#include "models/AgentWorkItem.h"

#include "models/RawNames.h"

namespace {

constexpr std::array<const char*, 10> kAgentWorkItemNames = {
    "read", "search", "edit", "write", "test", "build", "deploy", "terminal", "plan", "worker",
};
constexpr std::array<const char*, 10> kAgentWorkItemIcons = {
    "doc.text", "magnifyingglass", "pencil", "square.and.pencil", "checkmark.seal",
    "hammer", "arrow.up.circle", "terminal", "list.bullet.clipboard", "person.2",
};

} // namespace

QString toRaw(AgentWorkItemKind kind) { return RawNames::nameOf(kAgentWorkItemNames, kind); }

std::optional<AgentWorkItemKind> agentWorkItemKindFromRaw(const QString& raw)
{
    return RawNames::find<AgentWorkItemKind>(kAgentWorkItemNames, raw);
}

QString icon(AgentWorkItemKind kind) { return RawNames::nameOf(kAgentWorkItemIcons, kind); }

const std::array<AgentWorkItemKind, 10>& allAgentWorkItemKinds()
{
    // Static, since callers receive a reference to it.
    static constexpr auto cases = RawNames::allCases<AgentWorkItemKind, 10>();
    return cases;
}
