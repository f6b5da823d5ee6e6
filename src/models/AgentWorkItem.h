#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <array>
#include <optional>

// The kinds of tool action a work-trace row shows.
enum class AgentWorkItemKind { read, search, edit, write, test, build, deploy, terminal, plan, worker };

QString toRaw(AgentWorkItemKind kind); // the case name
std::optional<AgentWorkItemKind> agentWorkItemKindFromRaw(const QString& raw);
// The symbol shown with the row.
QString icon(AgentWorkItemKind kind);
const std::array<AgentWorkItemKind, 10>& allAgentWorkItemKinds();

// One tool action of a run, shown as a work-trace row in the chat.
struct AgentWorkItem {
    using Kind = AgentWorkItemKind;

    QUuid id;
    Kind kind = Kind::read;
    QString label;
    std::optional<QString> path;
    QString detail;
    QDateTime date;

    bool operator==(const AgentWorkItem&) const = default;
};
