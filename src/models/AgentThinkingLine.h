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

    bool operator==(const AgentThinkingLine&) const = default;
};
