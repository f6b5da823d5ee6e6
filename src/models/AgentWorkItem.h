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

    // The texts the item shows (each a QString or a std::optional<QString>; `self` is an
    // item or a const one): what the live state masks on the way in and what the sink test
    // fills with secrets, so a text field added here is masked and tested. The path is a
    // file's name, not a text.
    template <typename Self, typename Visit>
    static void forEachText(Self& self, Visit&& visit)
    {
        visit(self.label);
        visit(self.detail);
    }

    bool operator==(const AgentWorkItem&) const = default;
};
