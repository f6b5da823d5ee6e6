/*
 * Builds the timeline's events from thought log entries and tool calls, and carries them to JSON
 * and back. Both builders first reduce their source to an event kind with a helper here; the tool
 * builder then refines title, detail and line counts from the call's arguments. Names and symbols
 * come from two tables tied to the enum by position, so a new kind needs an entry at the same
 * place in both.
 */
#include "models/AgentTraceEvent.h"

#include "models/RawNames.h"
#include "models/RecordJson.h"
#include "platform/Clock.h"
#include "platform/DateCodec.h"
#include "platform/PathText.h"

namespace {

constexpr std::array<const char*, 16> kAgentTraceEventNames = {
    "thoughtHeader", "investigation", "reasoning", "diagnosis", "plan",   "nextStep",
    "read",          "grep",          "search",    "edit",      "write",  "tool",
    "worker",        "research",      "todo",      "status",
};
// Count entries, not rows, when matching this to the names, since the two tables wrap differently:
// entry 7 is "grep" there and "text.magnifyingglass" here.
constexpr std::array<const char*, 16> kAgentTraceEventIcons = {
    "brain.head.profile", "magnifyingglass", "text.bubble",
    "stethoscope",        "list.number",     "arrow.turn.down.right",
    "doc.text",           "text.magnifyingglass", "folder",
    "pencil",             "square.and.pencil",    "hammer.fill",
    "person.2.fill",      "globe",                "checklist",
    "dot.radiowaves.left.and.right",
};

using Kind = AgentTraceEventKind;

// Folds eleven phases into six kinds, so the kind alone cannot tell, say, a situation from a
// route; fromThought keeps the raw phase beside it for that reason.
Kind kindForPhase(AgentThoughtPhase phase)
{
    // There is no default label, so a compiler that warns about unhandled cases can point here
    // when a phase is added.
    switch (phase) {
    case AgentThoughtPhase::situation:
    case AgentThoughtPhase::understanding:
    case AgentThoughtPhase::route:
        return Kind::investigation;
    case AgentThoughtPhase::reasoning:
    case AgentThoughtPhase::vision:
    case AgentThoughtPhase::step:
    case AgentThoughtPhase::done:
        return Kind::reasoning;
    case AgentThoughtPhase::diagnosis:
        return Kind::diagnosis;
    case AgentThoughtPhase::plan:
        return Kind::plan;
    case AgentThoughtPhase::tool:
        return Kind::tool;
    case AgentThoughtPhase::worker:
        return Kind::worker;
    }
    // Reached only by a value that is none of the enum's cases.
    return Kind::reasoning;
}

// Two names the timeline has always shown by what they do although no tool declares it:
// the research store and the worker army (recorded by the missions, not called by a model).
Kind kindForTool(const QString& name, ToolKind tool)
{
    // The names are compared before the declared kind is looked at, so they win over it; the match
    // is exact and case-sensitive.
    if (name == QLatin1String("store_research"))
        return Kind::research;
    if (name == QLatin1String("hyper_army"))
        return Kind::worker;
    switch (tool) {
    case ToolKind::read:
        return Kind::read;
    case ToolKind::fileEdit:
        return Kind::edit;
    case ToolKind::fileWrite:
        return Kind::write;
    case ToolKind::contentSearch:
        return Kind::grep;
    case ToolKind::nameSearch:
    case ToolKind::listing:
        return Kind::search;
    case ToolKind::research:
        return Kind::research;
    case ToolKind::shell:
    case ToolKind::remoteShell:
        return Kind::worker;
    // Build calls land here too: they get their own title in fromTool but share the general tool
    // kind.
    default:
        return Kind::tool;
    }
}

std::optional<QString> textArgument(const QJsonObject& args, const QString& key)
{
    // A missing key yields an undefined value, which is not a string either, so absent and wrongly
    // typed arguments are treated alike. An empty string still counts as present.
    const QJsonValue value = args.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// Pieces of the text split at line feeds; an empty text has none.
int lineCount(const QString& text)
{
    // A final line feed opens one more piece: "a" is 1, "a\nb" is 2 and "a\n" is also 2.
    return text.isEmpty() ? 0 : int(text.count(QLatin1Char('\n'))) + 1;
}

} // namespace

QString toRaw(AgentTraceEventKind kind) { return RawNames::nameOf(kAgentTraceEventNames, kind); }

std::optional<AgentTraceEventKind> agentTraceEventKindFromRaw(const QString& raw)
{
    return RawNames::find<AgentTraceEventKind>(kAgentTraceEventNames, raw);
}

QString icon(AgentTraceEventKind kind) { return RawNames::nameOf(kAgentTraceEventIcons, kind); }

const std::array<AgentTraceEventKind, 16>& allAgentTraceEventKinds()
{
    // Static, so the returned reference stays valid after the call.
    static constexpr auto cases = RawNames::allCases<AgentTraceEventKind, 16>();
    return cases;
}

QJsonObject AgentTraceEvent::toJson() const
{
    QJsonObject json{
        {QStringLiteral("id"), RecordJson::uuidText(id)},
        {QStringLiteral("kind"), toRaw(kind)},
        {QStringLiteral("title"), title},
        {QStringLiteral("ts"), ts},
    };
    // From here on the fields are optional; a key renamed here must be renamed in fromJson too, or
    // saved events lose the field when read.
    RecordJson::insertIfPresent(json, QStringLiteral("detail"), detail);
    RecordJson::insertIfPresent(json, QStringLiteral("path"), path);
    RecordJson::insertIfPresent(json, QStringLiteral("phase"), phase);
    RecordJson::insertIfPresent(json, QStringLiteral("stepIndex"), stepIndex);
    RecordJson::insertIfPresent(json, QStringLiteral("stepTotal"), stepTotal);
    RecordJson::insertIfPresent(json, QStringLiteral("linesAdded"), linesAdded);
    RecordJson::insertIfPresent(json, QStringLiteral("linesRemoved"), linesRemoved);
    return json;
}

std::optional<AgentTraceEvent> AgentTraceEvent::fromJson(const QJsonObject& json, QString* error)
{
    RecordJson::Reader reader(json);
    AgentTraceEvent event;
    event.id = reader.uuid(QStringLiteral("id"));
    const QString kindText = reader.string(QStringLiteral("kind"));
    // The text is looked up only while nothing has failed, so an earlier failure is not followed
    // by a complaint about an unknown kind.
    if (reader.ok()) {
        if (const std::optional<Kind> kind = agentTraceEventKindFromRaw(kindText))
            event.kind = *kind;
        else
            reader.fail(QStringLiteral("unknown kind \"%1\"").arg(kindText));
    }
    event.title = reader.string(QStringLiteral("title"));
    event.detail = reader.optionalString(QStringLiteral("detail"));
    event.path = reader.optionalString(QStringLiteral("path"));
    event.phase = reader.optionalString(QStringLiteral("phase"));
    event.stepIndex = reader.optionalInteger(QStringLiteral("stepIndex"));
    event.stepTotal = reader.optionalInteger(QStringLiteral("stepTotal"));
    event.linesAdded = reader.optionalInteger(QStringLiteral("linesAdded"));
    event.linesRemoved = reader.optionalInteger(QStringLiteral("linesRemoved"));
    event.ts = reader.number(QStringLiteral("ts"));
    return reader.finish(event, error);
}

AgentTraceEvent AgentTraceEvent::fromThought(const AgentThoughtEntry& entry)
{
    AgentTraceEvent event;
    // The event gets an identity of its own and does not take over the entry's id, while its time
    // is that of the entry, not of the conversion.
    event.id = QUuid::createUuid();
    event.kind = kindForPhase(entry.phase);
    event.title = entry.text;
    event.phase = toRaw(entry.phase);
    event.stepIndex = entry.stepIndex;
    event.stepTotal = entry.stepTotal;
    event.ts = DateCodec::toReferenceSeconds(entry.date);
    return event;
}

AgentTraceEvent AgentTraceEvent::fromTool(const QString& name, ToolKind tool, const QString& line,
                                          const QString& summary, const QJsonObject& args,
                                          const PathNormalizer& normalizePath)
{
    AgentTraceEvent event;
    // The call's line and summary are the starting values; the branches below replace them only
    // where the arguments offer something more precise.
    event.title = line;
    QString detail = summary;
    event.kind = kindForTool(name, tool);

    std::optional<QString> fileName;
    if (const std::optional<QString> path = textArgument(args, QStringLiteral("path"))) {
        // Calling an empty std::function would throw, so without a normaliser the path is recorded
        // as given. This runs before the branches because they use the recorded path and the file
        // name taken from it.
        event.path = normalizePath ? normalizePath(*path) : *path;
        const QString last = PathText::lastComponent(*event.path);
        // With no last component the file name stays unset, and edits, writes and reads keep the
        // title they were given.
        if (!last.isEmpty())
            fileName = last;
    }

    if (tool == ToolKind::contentSearch) {
        if (const std::optional<QString> query = textArgument(args, QStringLiteral("query"))) {
            // The pattern takes the place of the result summary: for the query "foo" the detail is
            // "pattern: foo" and the summary is not kept.
            detail = QStringLiteral("pattern: ") + *query;
            event.title = QStringLiteral("Grepped \"%1\"").arg(*query);
        }
    } else if (tool == ToolKind::nameSearch) {
        if (const std::optional<QString> glob = textArgument(args, QStringLiteral("pattern"))) {
            detail = QStringLiteral("glob: ") + *glob;
            event.title = QStringLiteral("Searching files: ") + *glob;
        }
    } else if (tool == ToolKind::build) {
        event.title = QStringLiteral("Building project");
        if (event.path)
            detail = PathText::lastComponent(*event.path);
    } else if (tool == ToolKind::fileEdit || tool == ToolKind::fileWrite) {
        const QString oldText = textArgument(args, QStringLiteral("old_string")).value_or(QString());
        // A "new_string" that is present wins even when empty, so a pure deletion counts as 0 new
        // lines; "content" is used only when "new_string" is absent or not a string.
        const QString newText = textArgument(args, QStringLiteral("new_string"))
                                    .value_or(textArgument(args, QStringLiteral("content"))
                                                  .value_or(QString()));
        const int oldLines = lineCount(oldText);
        const int newLines = lineCount(newText);
        if (oldLines != 0 || newLines != 0) {
            // Only the net change is recorded, so at most one of the two counts is set. Replacing
            // 2 lines with 5 gives linesAdded 3, replacing 5 with 2 gives linesRemoved 3, and
            // swapping 4 lines for 4 others sets neither.
            const int difference = newLines - oldLines;
            if (difference > 0)
                event.linesAdded = difference;
            else if (difference < 0)
                event.linesRemoved = -difference;
        }
        if (fileName) {
            event.title = (event.kind == Kind::edit ? QStringLiteral("Edited ")
                                                    : QStringLiteral("Wrote "))
                          + *fileName;
        }
    } else if (tool == ToolKind::read && fileName) {
        event.title = QStringLiteral("Read ") + *fileName;
        const std::optional<int> start = RecordJson::integerValue(args.value(QStringLiteral("start_line")));
        const std::optional<int> end = RecordJson::integerValue(args.value(QStringLiteral("end_line")));
        // Both ends must be present and in order: 10 and 20 give "L10-20", and 5 and 5 give
        // "L5-5". Otherwise the summary stays as the detail.
        if (start && end && *end >= *start)
            detail = QStringLiteral("L%1-%2").arg(*start).arg(*end);
    }

    // An empty detail is left absent, so toJson writes no key for it.
    if (!detail.isEmpty())
        event.detail = detail;
    event.id = QUuid::createUuid();
    event.ts = DateCodec::toReferenceSeconds(Clock::shared().now());
    return event;
}
