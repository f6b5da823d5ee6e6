/*
 * Turns a tool call's name and arguments into display text by looking up the presentation for that
 * name and calling the wording it holds, with a plain fallback where it holds none. The path and
 * prompt helpers need no such lookup, and nothing is kept between calls.
 */
#include "services/engine/live/ToolCallWording.h"

#include "platform/Text.h"
#include "services/tools/ToolCallText.h"
#include "services/tools/ToolPresentation.h"

#include <QJsonObject>

// Each tool declares its own wording; a name no tool answers to, or a tool without a
// wording of its own, reads by the common defaults.
namespace ToolCallWording {

std::optional<QString> pathArgument(const QJsonObject& args)
{
    return ToolCallText::path(args);
}

QString activityIcon(const QString& name)
{
    // The icons are keyed by the called name, so one presentation can give several names different
    // symbols.
    return presentationOfTool(name).icons.value(name, QStringLiteral("wrench"));
}

QString derozuStyleLine(const QString& name, const QJsonObject& args)
{
    const ToolWording line = presentationOfTool(name).cursorLine;
    return line ? line(name, args) : ToolCallText::nameAsWords(name);
}

QString humanSummary(const QString& name, const QJsonObject& args)
{
    const ToolWording summary = presentationOfTool(name).summary;
    return summary ? summary(name, args) : name;
}

QString toolArgsSummary(const QString& name, const QJsonObject& args)
{
    const ToolWording summary = presentationOfTool(name).argumentSummary;
    return summary ? summary(name, args) : QString();
}

QString tracePathLabel(const std::optional<QString>& path)
{
    return ToolCallText::pathLabel(path);
}

QString extractUserTask(const QString& prompt)
{
    const QString marker = QStringLiteral("User task:\n");
    const qsizetype at = prompt.indexOf(marker);
    // The first marker wins: "Context\nUser task:\n fix it " gives "fix it".
    if (at >= 0)
        return Text::trimmed(prompt.mid(at + marker.size()));
    // Without a marker "a\nb" gives "b", untrimmed; a prompt ending in a line break gives an empty
    // string.
    const qsizetype lastBreak = prompt.lastIndexOf(QLatin1Char('\n'));
    return lastBreak < 0 ? prompt : prompt.mid(lastBreak + 1);
}

} // namespace ToolCallWording
