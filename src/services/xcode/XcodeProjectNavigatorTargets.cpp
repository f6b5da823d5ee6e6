// Reading the targets of a generated project's "project.yml", line by line.
#include "services/xcode/XcodeProjectNavigator.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "platform/Utf8File.h"

#include <QFileInfo>

namespace XcodeProjectNavigator {

namespace {

QString trimmedLine(const QString& line)
{
    return Text::trimmed(line, Text::CharacterSet::SpacesAndTabs);
}

// A target's key: indented by exactly two spaces, a single word ending in ":".
bool isTargetHeader(const QString& line, const QString& trimmed)
{
    return line.startsWith(QLatin1String("  ")) && !line.startsWith(QLatin1String("    "))
        && trimmed.endsWith(QLatin1Char(':')) && !trimmed.contains(QLatin1Char(' '));
}

// The value of a "type:" or "- path:" line: every occurrence of the key removed, trimmed.
QString valueWithout(const QString& trimmed, const QString& key)
{
    return trimmedLine(QString(trimmed).remove(key));
}

// A folder with "Sources" and no readable targets is one application named after it.
QList<TargetInfo> fallbackTargets(const QString& folder)
{
    if (!QFileInfo::exists(PathText::join(folder, QStringLiteral("Sources"))))
        return {};
    const QString name = QFileInfo(folder).fileName().remove(QLatin1Char('-'));
    return {TargetInfo{name, QStringLiteral("application"), {QStringLiteral("Sources")}}};
}

} // namespace

QList<TargetInfo> parseTargets(const QString& folder)
{
    const std::optional<QString> text = Utf8File::read(PathText::join(folder, QStringLiteral("project.yml")));
    if (!text)
        return fallbackTargets(folder);

    const QString kType = QStringLiteral("type:");
    const QString kPath = QStringLiteral("- path:");
    QList<TargetInfo> targets;
    bool inTargets = false;
    std::optional<QString> pendingName;
    TargetInfo pending{QString(), QStringLiteral("application"), {}};
    const auto flush = [&] {
        if (!pendingName)
            return;
        pending.name = *pendingName;
        targets.append(pending);
        pending = TargetInfo{QString(), QStringLiteral("application"), {}};
    };

    for (const QStringView lineView : QStringView(*text).split(QLatin1Char('\n'))) {
        const QString line = lineView.toString();
        const QString trimmed = trimmedLine(line);
        if (trimmed == QLatin1String("targets:")) {
            inTargets = true;
            continue;
        }
        if (!inTargets)
            continue;
        // Any settings or schemes key ends the list, a target's own one included.
        if (trimmed.startsWith(QLatin1String("schemes:")) || trimmed.startsWith(QLatin1String("settings:")))
            break;
        if (isTargetHeader(line, trimmed)) {
            flush();
            pendingName = trimmed.chopped(1);
            continue;
        }
        if (trimmed.startsWith(kType))
            pending.type = valueWithout(trimmed, kType);
        if (trimmed.startsWith(kPath)) {
            const QString path = valueWithout(trimmed, kPath);
            if (!path.isEmpty())
                pending.sourcePaths.append(path);
        }
    }
    flush();
    return targets.isEmpty() ? fallbackTargets(folder) : targets;
}

QStringList targetNames(const QString& folder)
{
    QStringList names;
    for (const TargetInfo& target : parseTargets(folder))
        names.append(target.name);
    return names;
}

} // namespace XcodeProjectNavigator
