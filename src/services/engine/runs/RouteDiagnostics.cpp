/*
 * Turns a request's reading and the chosen route into plain text. Route lines go through e2eDiag
 * to the route log, while readingLines only builds its list and returns it, leaving the output to
 * the caller. Enum cases are spelled out by hand in switches, so a new case needs its name added
 * here.
 */
#include "services/engine/runs/RouteDiagnostics.h"

#include "services/ai/RouteLog.h"

#include <utility>

namespace {

QString diagnosticLine(const char* name, const QString& value)
{
    // Pads the name to 18 characters: "root" gets 14 spaces before the "= ". The longest names
    // used below have 17, so one space remains; a name over 18 would not be cut but would push its
    // "=" out of line.
    return QStringLiteral("  ") + QString::fromLatin1(name).leftJustified(18, QLatin1Char(' ')) + QStringLiteral("= ")
        + value;
}

QString diagnosticFlag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString jobActionName(ParsedUserJob::PrimaryAction action)
{
    using Action = ParsedUserJob::PrimaryAction;
    // There is no default branch, so compilers that check enum switches can point out a missing
    // case. A value matching none falls through to the empty string.
    switch (action) {
    case Action::addFeature:
        return QStringLiteral("addFeature");
    case Action::fix:
        return QStringLiteral("fix");
    case Action::build:
        return QStringLiteral("build");
    case Action::scaffold:
        return QStringLiteral("scaffold");
    case Action::open:
        return QStringLiteral("open");
    case Action::imageCreate:
        return QStringLiteral("imageCreate");
    case Action::question:
        return QStringLiteral("question");
    case Action::generic:
        return QStringLiteral("generic");
    }
    return QString();
}

} // namespace

namespace RouteDiagnostics {

void e2eDiag(const QString& line)
{
    RouteLog::appendDiagnostic(line);
}

void routeTaken(const char* rowName)
{
    e2eDiag(QStringLiteral("route taken=") + QString::fromUtf8(rowName));
}

QString kindName(const MasterTaskIntent::Kind& kind)
{
    using Tag = MasterTaskIntent::KindTag;
    switch (kind.tag) {
    case Tag::directScaffold:
        // The label is inserted as it is, so quotes inside it are not escaped. This is the one
        // case that carries data besides its tag.
        return QStringLiteral("directScaffold(label: \"") + kind.label + QStringLiteral("\")");
    case Tag::imageCreate:
        return QStringLiteral("imageCreate");
    case Tag::codeEdit:
        return QStringLiteral("codeEdit");
    case Tag::creativeWriting:
        return QStringLiteral("creativeWriting");
    case Tag::question:
        return QStringLiteral("question");
    case Tag::genericAction:
        return QStringLiteral("genericAction");
    }
    return QString();
}

QStringList readingLines(const RequestReading& reading)
{
    const RequestReading::Flags& f = reading.flags;
    // "(none)" stands for an absent root only; a root that is present but empty prints as nothing
    // after the "=".
    QStringList lines{
        diagnosticLine("root", reading.root.value_or(QStringLiteral("(none)"))),
        diagnosticLine("intent", kindName(reading.intent.kind)),
        diagnosticLine("intentWithoutRoot", kindName(reading.intentWithoutRoot.kind)),
        diagnosticLine("promptKind", PromptIntentRouter::toRaw(reading.promptKind)),
        diagnosticLine("jobAction", jobActionName(reading.job.primaryAction)),
    };
    // The order of this table is the order of the printed lines. Each name is paired by hand with
    // its field, so a new flag shows up only once it has an entry here. With these 16 flags after
    // the 5 lines above, a reading gives 21 lines.
    const std::pair<const char*, bool> flags[] = {
        {"researchFirst", f.researchFirst},     {"ambitiousBuild", f.ambitiousBuild},
        {"creativeWriting", f.creativeWriting}, {"runOnly", f.runOnly},
        {"simpleBuild", f.simpleBuild},         {"directBuild", f.directBuild},
        {"newAppBuild", f.newAppBuild},         {"fixExisting", f.fixExisting},
        {"browserRepair", f.browserRepair},     {"incrementalEdit", f.incrementalEdit},
        {"browserFeature", f.browserFeature},   {"directScaffold", f.directScaffold},
        {"imageRequest", f.imageRequest},       {"selfWork", f.selfWork},
        {"readinessQuestion", f.readinessQuestion}, {"skipHyperArmySaid", f.skipHyperArmySaid},
    };
    for (const auto& [name, value] : flags)
        lines.append(diagnosticLine(name, diagnosticFlag(value)));
    return lines;
}

} // namespace RouteDiagnostics
