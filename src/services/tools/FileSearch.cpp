#include "services/tools/FileSearch.h"

#include "platform/Shell.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/ShellRunner.h"

#include <algorithm>

namespace ToolExecutor {

namespace {

// grep and find read a leading "-" as an option, whatever the quotes.
QString searchRootArgument(const QString& root)
{
    const QString folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(root);
    return Shell::quote(folder.startsWith(u'-') ? QStringLiteral("./") + folder : folder);
}

} // namespace

ToolResult searchFiles(const QString& query, const QString& root, qint64 max, const CancelToken* cancel)
{
    const QString pattern = (query.startsWith(u'-') ? QStringLiteral("-e ") : QString()) + Shell::quote(query);
    const QString command = QStringLiteral("grep -rn --binary-files=without-match -F ") + pattern + u' '
        + searchRootArgument(root) + QStringLiteral(" 2>/dev/null | head -n ") + QString::number(std::max<qint64>(max, 0));
    return runTerminalResult(command, std::nullopt, cancel);
}

ToolResult globFiles(const QString& pattern, const QString& root, const CancelToken* cancel)
{
    const QString command = QStringLiteral("find ") + searchRootArgument(root)
        + QStringLiteral(" -path '*/.git/*' -prune -o -name ") + Shell::quote(pattern)
        + QStringLiteral(" -print 2>/dev/null | head -n 80");
    return runTerminalResult(command, std::nullopt, cancel);
}

} // namespace ToolExecutor
