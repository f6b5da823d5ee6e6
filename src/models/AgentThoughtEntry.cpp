/*
 * Gives thought phases their raw name, heading and symbol, and builds the step text of a log
 * entry. The three tables are parallel and tied to the enum by position alone: entry 6 is "route",
 * "Routing" and "arrow.triangle.branch". A new phase needs an entry at the same place in each.
 */
#include "models/AgentThoughtEntry.h"

#include "models/RawNames.h"

namespace {

constexpr std::array<const char*, 11> kAgentThoughtEntryNames = {
    "situation", "understanding", "reasoning", "diagnosis", "plan", "vision",
    "route",     "step",          "tool",      "worker",    "done",
};
constexpr std::array<const char*, 11> kLabels = {
    "Situation", "Understanding", "Thought", "Diagnosis", "Plan", "Vision",
    "Routing",   "Step",          "Tool",    "Worker",    "Done",
};
constexpr std::array<const char*, 11> kAgentThoughtEntryIcons = {
    "person.text.rectangle", "lightbulb",     "brain.head.profile", "stethoscope",
    "list.number",           "eye",           "arrow.triangle.branch", "forward.fill",
    "hammer.fill",           "person.2.fill", "checkmark.circle.fill",
};

} // namespace

QString toRaw(AgentThoughtPhase phase) { return RawNames::nameOf(kAgentThoughtEntryNames, phase); }

std::optional<AgentThoughtPhase> agentThoughtPhaseFromRaw(const QString& raw)
{
    return RawNames::find<AgentThoughtPhase>(kAgentThoughtEntryNames, raw);
}

QString label(AgentThoughtPhase phase) { return RawNames::nameOf(kLabels, phase); }

QString icon(AgentThoughtPhase phase) { return RawNames::nameOf(kAgentThoughtEntryIcons, phase); }

const std::array<AgentThoughtPhase, 11>& allAgentThoughtPhases()
{
    // Static, because the caller gets a reference that must outlive the call.
    static constexpr auto cases = RawNames::allCases<AgentThoughtPhase, 11>();
    return cases;
}

std::optional<QString> AgentThoughtEntry::stepLabel() const
{
    // A total of 0 or less gives no label; the index is not range-checked and is printed as
    // stored.
    if (!stepIndex || !stepTotal || *stepTotal < 1)
        return std::nullopt;
    return QStringLiteral("Step %1/%2").arg(*stepIndex).arg(*stepTotal);
}
