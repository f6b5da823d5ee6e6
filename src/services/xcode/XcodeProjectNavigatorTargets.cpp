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

// A value as a list item or a flow-list entry writes it: surrounding quotes are syntax.
QString unquoted(const QString& value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

int indentOf(const QString& line)
{
    int indent = 0;
    while (indent < line.size() && (line.at(indent) == u' ' || line.at(indent) == u'\t'))
        ++indent;
    return indent;
}

// The paths a "sources:" key gives on its own line: "[Sources, Shared]" or "Sources";
// nothing when the list follows on the next lines.
QStringList inlineSources(QString value)
{
    // A comment after the value is no part of it.
    const qsizetype comment = value.indexOf(QLatin1String(" #"));
    if (comment >= 0)
        value = trimmedLine(value.left(comment));
    if (value.isEmpty())
        return {};
    if (!value.startsWith(u'['))
        return {unquoted(value)};
    QStringList paths;
    const qsizetype end = value.indexOf(u']');
    for (const QStringView item : QStringView(value).mid(1, end < 0 ? -1 : end - 1).split(u',')) {
        const QString path = unquoted(trimmedLine(item.toString()));
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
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
    const QString kSources = QStringLiteral("sources:");
    QList<TargetInfo> targets;
    bool inTargets = false;
    std::optional<QString> pendingName;
    TargetInfo pending{QString(), QStringLiteral("application"), {}};
    // A "sources:" key whose items follow on the lines below it: the key's indentation and
    // that of its items (deeper lists, such as an item's "excludes:", name no source).
    struct SourcesBlock {
        int keyIndent = 0;
        std::optional<int> itemIndent;
    };
    std::optional<SourcesBlock> sourcesBlock;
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
            sourcesBlock.reset();
            continue;
        }
        const int indent = indentOf(line);
        if (sourcesBlock && !trimmed.isEmpty() && indent <= sourcesBlock->keyIndent)
            sourcesBlock.reset();
        // XcodeGen's short forms name a source folder without "path:": "sources: [Sources]",
        // "sources: Sources", or a list of plain items below the key.
        if (trimmed.startsWith(kSources)) {
            const QString value = trimmedLine(trimmed.mid(kSources.size()));
            pending.sourcePaths.append(inlineSources(value));
            sourcesBlock.reset();
            if (value.isEmpty())
                sourcesBlock = SourcesBlock{indent, std::nullopt};
            continue;
        }
        if (sourcesBlock && trimmed.startsWith(QLatin1String("- "))) {
            if (!sourcesBlock->itemIndent)
                sourcesBlock->itemIndent = indent;
            const QString item = unquoted(trimmedLine(trimmed.mid(2)));
            if (indent == *sourcesBlock->itemIndent && !trimmed.startsWith(kPath) && !item.isEmpty()
                && !item.contains(u':')) {
                pending.sourcePaths.append(item);
                continue;
            }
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
