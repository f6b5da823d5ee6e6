#pragma once

#include "models/AgentThoughtEntry.h"
#include "models/ToolKind.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <array>
#include <functional>
#include <optional>

// The kinds of event of the reasoning timeline.
enum class AgentTraceEventKind {
    thoughtHeader,
    investigation,
    reasoning,
    diagnosis,
    plan,
    nextStep,
    read,
    grep,
    search,
    edit,
    write,
    tool,
    worker,
    research,
    todo,
    status,
};

QString toRaw(AgentTraceEventKind kind); // the case name
std::optional<AgentTraceEventKind> agentTraceEventKindFromRaw(const QString& raw);
// The symbol shown with the event.
QString icon(AgentTraceEventKind kind);
const std::array<AgentTraceEventKind, 16>& allAgentTraceEventKinds();

// One event of the reasoning timeline; set when made, never changed.
struct AgentTraceEvent {
    using Kind = AgentTraceEventKind;

    QUuid id;
    Kind kind = Kind::status;
    QString title;
    std::optional<QString> detail; // a line range, a search pattern, a summary
    std::optional<QString> path;   // normalised file or folder path
    std::optional<QString> phase;  // raw value of the thought phase it came from
    std::optional<int> stepIndex;
    std::optional<int> stepTotal;
    std::optional<int> linesAdded;
    std::optional<int> linesRemoved;
    double ts = 0; // seconds since 1 January 2001 UTC

    // The texts the event shows (each a QString or a std::optional<QString>; `self` is an
    // event or a const one): what the live state masks on the way in and what the sink
    // test fills with secrets, so a text field added here is masked and tested. The path
    // is a file's name and the phase a raw value, not texts.
    template <typename Self, typename Visit>
    static void forEachText(Self& self, Visit&& visit)
    {
        visit(self.title);
        visit(self.detail);
    }

    bool operator==(const AgentTraceEvent&) const = default;

    // Every field under its own name; absent optionals are left out.
    QJsonObject toJson() const;
    // "id", "kind", "title" and "ts" are required; a malformed UUID or a kind that
    // names no case fails (with `error` set). Optional keys may be missing or null.
    static std::optional<AgentTraceEvent> fromJson(const QJsonObject& json,
                                                   QString* error = nullptr);

    // A new event for a line of the thought log.
    static AgentTraceEvent fromThought(const AgentThoughtEntry& entry);
    // Turns a path argument into the path the event records (the workspace's own
    // normalisation, which lives above the records).
    using PathNormalizer = std::function<QString(const QString&)>;

    // A new event for a call of the tool `name` of kind `tool` (what the tool declares
    // itself to be; "store_research" and "hyper_army" are research and worker whatever
    // they declare): `line` describes the call in one line, `summary` is its result
    // summary, `args` its arguments; a "path" argument goes through `normalizePath`.
    static AgentTraceEvent fromTool(const QString& name, ToolKind tool, const QString& line,
                                    const QString& summary, const QJsonObject& args,
                                    const PathNormalizer& normalizePath);
};
