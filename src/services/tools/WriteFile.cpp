#include "services/tools/WriteFile.h"

#include "platform/Utf8File.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/LocalChangeNote.h"

#include <QDir>
#include <QFileInfo>

namespace ToolExecutor {

namespace {

// The folder, made with its missing parents; nothing, or why it could not be.
std::optional<QString> makeFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isDir())
        return std::nullopt;
    if (info.exists())
        return QStringLiteral("a file is in the way at ") + folder;
    if (!QDir().mkpath(folder))
        return QStringLiteral("could not create the folder ") + folder;
    return std::nullopt;
}

} // namespace

std::optional<QString> replaceFileText(const QString& target, const QString& content)
{
    if (target.isEmpty())
        return QStringLiteral("no file path given");
    if (QFileInfo(target).isDir())
        return QStringLiteral("a folder is in the way at ") + target;
    if (auto why = makeFolder(QFileInfo(target).absolutePath()))
        return why;
    // A shared write keeps the mode of a file it replaces (a script stays executable).
    return Utf8File::writeAtomically(target, content);
}

ToolResult writeFile(const QString& path, const QString& content)
{
    const QString target = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (auto why = replaceFileText(target, content))
        return ToolResult::failure(QStringLiteral("Error: ") + *why);
    noteLocalChange(target, content, false);
    return ToolResult::success(QStringLiteral("Wrote ") + QString::number(content.toUtf8().size())
                                   + QStringLiteral(" bytes → ") + target,
                               {ToolEffects::FileWritten{target, content}});
}

ToolResult createDirectory(const QString& path)
{
    const QString target = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (target.isEmpty())
        return ToolResult::failure(QStringLiteral("Error: no folder path given"));
    if (auto why = makeFolder(target))
        return ToolResult::failure(QStringLiteral("Error: ") + *why);
    return ToolResult::success(QStringLiteral("Created ") + target, {ToolEffects::FileChanged{target}});
}

} // namespace ToolExecutor
