#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <array>
#include <optional>

// What kind of thought a line of the thought log is.
enum class AgentThoughtPhase {
    situation,
    understanding,
    reasoning,
    diagnosis,
    plan,
    vision,
    route,
    step,
    tool,
    worker,
    done,
};

QString toRaw(AgentThoughtPhase phase); // the case name
std::optional<AgentThoughtPhase> agentThoughtPhaseFromRaw(const QString& raw);
// The heading the thought-log view groups the lines under ("Thought" for reasoning).
QString label(AgentThoughtPhase phase);
// The symbol shown with the phase.
QString icon(AgentThoughtPhase phase);
const std::array<AgentThoughtPhase, 11>& allAgentThoughtPhases();

// One line of the engine's thought log.
struct AgentThoughtEntry {
    using Phase = AgentThoughtPhase;

    QUuid id;
    Phase phase = Phase::situation;
    QString text;
    QDateTime date;
    // Where the line belongs to a run: the step's position and the run's step count.
    std::optional<int> stepIndex;
    std::optional<int> stepTotal;

    // The texts the entry shows (each a QString or a std::optional<QString>; `self` is an
    // entry or a const one): what the live state masks on the way in and what the sink
    // test fills with secrets, so a text field added here is masked and tested.
    template <typename Self, typename Visit>
    static void forEachText(Self& self, Visit&& visit)
    {
        visit(self.text);
    }

    bool operator==(const AgentThoughtEntry&) const = default;

    // "Step 3/12" when the index is set and the total is set and at least 1.
    std::optional<QString> stepLabel() const;
};
