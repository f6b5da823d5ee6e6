#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

// What a live thinking line says about the agent's work.
enum class AgentThinkingLineKind { thought, action, planning, done };

QString toRaw(AgentThinkingLineKind kind); // the case name
std::optional<AgentThinkingLineKind> agentThinkingLineKindFromRaw(const QString& raw);

// One line of the live thinking block shown while the agent works.
struct AgentThinkingLine {
    using Kind = AgentThinkingLineKind;

    QUuid id;
    Kind kind = Kind::thought;
    QString text;
    QDateTime date;

    // The texts the line shows (each a QString or a std::optional<QString>; `self` is a
    // line or a const one): what the live state masks on the way in and what the sink test
    // fills with secrets, so a text field added here is masked and tested.
    template <typename Self, typename Visit>
    static void forEachText(Self& self, Visit&& visit)
    {
        visit(self.text);
    }

    bool operator==(const AgentThinkingLine&) const = default;
};
