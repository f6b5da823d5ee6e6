#include "services/tools/ListDirectory.h"

#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/ShellRunner.h"

#include <QDir>
#include <QFileInfo>

namespace ToolExecutor {

ToolResult listDirectory(const QString& path)
{
    const QString folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    const QFileInfo info(folder);
    // QDir lists an unreadable folder as empty; only a readable folder is a listing.
    if (folder.isEmpty() || !info.isDir() || !info.isReadable())
        return ToolResult::failure(QStringLiteral("Error: ") + folder);

    QDir dir(folder);
    dir.setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Unsorted);
    const QFileInfoList entries = dir.entryInfoList();

    QList<std::pair<QString, bool>> named;
    named.reserve(entries.size());
    for (const QFileInfo& entry : entries)
        named.append({entry.fileName(), entry.isDir()});
    std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    QStringList lines;
    lines.reserve(named.size());
    for (const auto& [name, isFolder] : named)
        lines.append((isFolder ? QStringLiteral("📁 ") : QStringLiteral("📄 ")) + name);
    return ToolResult::success(capOutput(lines.join(u'\n')));
}

} // namespace ToolExecutor
