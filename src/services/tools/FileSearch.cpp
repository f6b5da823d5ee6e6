#include "services/tools/FileSearch.h"

#include "platform/Shell.h"
#include "services/foundation/AgentFileRule.h"
#include "services/foundation/ProjectVaultGuard.h"
#include "services/tools/ShellRunner.h"

#include <algorithm>

namespace ToolExecutor {

namespace {

// grep and find read a leading "-" as an option, whatever the quotes.
QString searchRoot(const QString& folder)
{
    return folder.startsWith(u'-') ? QStringLiteral("./") + folder : folder;
}

// A path as find's -path matches it literally: its pattern characters escaped.
QString literalPattern(const QString& path)
{
    QString pattern;
    pattern.reserve(path.size());
    for (const QChar c : path) {
        if (c == u'\\' || c == u'*' || c == u'?' || c == u'[')
            pattern += u'\\';
        pattern += c;
    }
    return pattern;
}

// The find tests that leave out what the agent may not read under `folder`: the
// hidden entries in it and every vault, each pruned so that nothing below is entered.
QString hiddenPrunes(const AgentFileRule::Snapshot& rule, const QString& folder)
{
    QString prunes = QStringLiteral("-name ") + Shell::quote(QLatin1String(ProjectVaultGuard::kFolderName));
    for (const QString& entry : rule.entriesWithin(folder))
        prunes += QStringLiteral(" -o -path ") + Shell::quote(literalPattern(searchRoot(entry)));
    return prunes;
}

} // namespace

ReadableFiles readableFilesCommand(const QString& root, const QStringList& skippedFolders)
{
    return readableFilesCommand(WorkspacePath(root), skippedFolders);
}

ReadableFiles readableFilesCommand(const WorkspacePath& folder, const QStringList& skippedFolders)
{
    const AgentFileRule::Snapshot rule;
    if (auto refusal = rule.readRefusal(folder))
        return {QString(), refusal};
    // Nothing in a hidden folder, and none of the hidden files' other names (hard links,
    // told by their inode). A link is followed only when it is the root, as grep -r would.
    QString skipped;
    for (const QString& name : skippedFolders)
        skipped += QStringLiteral(" -o -type d -name ") + Shell::quote(name);
    QString others;
    for (const quint64 inode : rule.linkedHiddenInodes())
        others += QStringLiteral(" ! -inum ") + QString::number(inode);
    return {QStringLiteral("find -H ") + Shell::quote(searchRoot(folder)) + QStringLiteral(" \\( ")
                + hiddenPrunes(rule, folder) + skipped + QStringLiteral(" \\) -prune -o -type f") + others
                + QStringLiteral(" -print0 2>/dev/null"),
            std::nullopt};
}

ToolResult searchFiles(const QString& query, const QString& root, qint64 max, const CancelToken* cancel)
{
    return searchFiles(query, WorkspacePath(root), max, cancel);
}

ToolResult searchFiles(const QString& query, const WorkspacePath& root, qint64 max, const CancelToken* cancel)
{
    const ReadableFiles files = readableFilesCommand(root);
    if (files.refusal)
        return ToolResult::failure(*files.refusal);
    const QString command = files.command + QStringLiteral(" | xargs -0 -r grep -Hn --binary-files=without-match -F -e ")
        + Shell::quote(query) + QStringLiteral(" -- 2>/dev/null | head -n ") + QString::number(std::max<qint64>(max, 0));
    return runTerminalResult(command, std::nullopt, cancel);
}

ToolResult globFiles(const QString& pattern, const QString& root, const CancelToken* cancel)
{
    return globFiles(pattern, WorkspacePath(root), cancel);
}

ToolResult globFiles(const QString& pattern, const WorkspacePath& folder, const CancelToken* cancel)
{
    const AgentFileRule::Snapshot rule;
    if (auto refusal = rule.readRefusal(folder))
        return ToolResult::failure(*refusal);
    // Names only: what lies in a hidden entry is left out, a hard link's name is not a
    // way to its contents (reading it is refused).
    const QString command = QStringLiteral("find ") + Shell::quote(searchRoot(folder))
        + QStringLiteral(" \\( -path '*/.git/*' -o ") + hiddenPrunes(rule, folder)
        + QStringLiteral(" \\) -prune -o -name ") + Shell::quote(pattern)
        + QStringLiteral(" -print 2>/dev/null | head -n 80");
    return runTerminalResult(command, std::nullopt, cancel);
}

} // namespace ToolExecutor
