#include "services/tools/ToolCallText.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>
#include <QJsonObject>

namespace ToolCallText {

std::optional<QString> text(const QJsonObject& args, const char* key)
{
    const QJsonValue value = args.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QString> path(const QJsonObject& args)
{
    const std::optional<QString> raw = text(args, "path");
    if (!raw)
        return std::nullopt;
    return WorkspaceBoundaryGuard::normalizeWorkspacePath(*raw);
}

QString fileName(const QJsonObject& args)
{
    const std::optional<QString> normalized = path(args);
    return normalized ? PathText::lastComponent(*normalized) : QStringLiteral("file");
}

QString pathLabel(const std::optional<QString>& path)
{
    if (!path || path->isEmpty())
        return QStringLiteral("file");
    const QString normalized = WorkspaceBoundaryGuard::normalizeWorkspacePath(*path);
    const QString home = QDir::homePath();
    // A plain text prefix, not a folder test: only a display label rides on it.
    if (!home.isEmpty() && normalized.startsWith(home)) {
        QString rest = normalized.mid(home.size());
        while (rest.startsWith(QLatin1Char('/')))
            rest.remove(0, 1);
        while (rest.endsWith(QLatin1Char('/')))
            rest.chop(1);
        if (!rest.isEmpty())
            return rest;
    }
    return PathText::lastComponent(normalized);
}

QString nameAsWords(const QString& name)
{
    QString spaced = name;
    spaced.replace(QLatin1Char('_'), QLatin1Char(' '));
    return Text::capitalized(spaced);
}

QString inPathLabel(const QJsonObject& args)
{
    const QString label = pathLabel(text(args, "path"));
    return label.isEmpty() ? QString() : QStringLiteral(" in ") + label;
}

QString pathOrName(const QString& calledName, const QJsonObject& args)
{
    return path(args).value_or(calledName);
}

QString pathOnly(const QString&, const QJsonObject& args)
{
    return path(args).value_or(QString());
}

QString commandSummary(const QString& calledName, const QJsonObject& args)
{
    const std::optional<QString> command = text(args, "command");
    return command ? Text::prefix(*command, 60) : calledName;
}

QString commandArgumentSummary(const QString&, const QJsonObject& args)
{
    const std::optional<QString> command = text(args, "command");
    return command ? QStringLiteral("cmd: ") + Text::prefix(*command, 120) : QString();
}

QString ranCommand(const QJsonObject& args, const QString& otherwise)
{
    return text(args, "command").value_or(QString()).contains(QLatin1String("scp")) ? QStringLiteral("Ran scp")
                                                                                    : otherwise;
}

QString openedItemSummary(const QString&, const QJsonObject& args)
{
    if (const std::optional<QString> target = path(args))
        return *target;
    if (const std::optional<QString> query = text(args, "query"))
        return QStringLiteral("find ") + *query;
    return QStringLiteral("open");
}

} // namespace ToolCallText
