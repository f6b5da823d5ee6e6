/*
 * Writes files and creates folders for the tools, reporting failures as text. A write passes from
 * writeFile, which normalises the path and words the result, to replaceFileText, which resolves
 * the place and its last link, and on to replaceFileAt, which checks what is there and writes.
 * createDirectory takes its own shorter way through the same AgentFilePlace and BeneathRoot.
 */
#include "services/tools/WriteFile.h"

#include "platform/AtomicFileWriter.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/AgentFilePlace.h"
#include "services/tools/LocalChangeNote.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace ToolExecutor {

tl::expected<void, QString> replaceFileAt(const AgentFilePlace& place, const QByteArray& bytes)
{
    const QString file = place.root().full(place.relative());
    // An empty relative path means the root itself, which is a folder and cannot be replaced by a
    // file.
    if (place.relative().isEmpty())
        return tl::unexpected(QStringLiteral("a folder is in the way at ") + file);
    const BeneathRoot::Parent parent = place.root().openParent(place.relative(), true);
    if (parent.failure)
        return tl::unexpected(place.failureText(*parent.failure));
    struct stat info {};
    // The check and the write below both go through the open parent descriptor, so they concern
    // the same folder even if its path is renamed in between. When the lookup fails, as for a new
    // file, the write goes ahead and reports its own errors.
    if (::fstatat(parent.folder.get(), parent.name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(info.st_mode))
            return tl::unexpected(QStringLiteral("a folder is in the way at ") + file);
        // A link followed before would have been written through; one that appeared since
        // is not, and is not silently replaced either.
        if (S_ISLNK(info.st_mode))
            return tl::unexpected(place.failureText({ELOOP, file, true}));
    }
    // A shared write keeps the mode of a file it replaces (a script stays executable).
    return AtomicFileWriter::writeAt(parent.folder.get(), parent.name, bytes, AtomicFileWriter::Mode::Shared, file);
}

tl::expected<void, QString> replaceFileText(const QString& target, const QString& content)
{
    if (target.isEmpty())
        return tl::unexpected(QStringLiteral("no file path given"));
    AgentFilePlace place(target, true);
    if (place.failure())
        return tl::unexpected(*place.failure());
    // This must come before replaceFileAt, which refuses any link it finds as the last component.
    if (auto why = place.followLastLink())
        return tl::unexpected(*why);
    return replaceFileAt(place, content.toUtf8());
}

ToolResult writeFile(const QString& path, const QString& content)
{
    const QString target = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (auto written = replaceFileText(target, content); !written)
        return ToolResult::failure(QStringLiteral("Error: ") + written.error());
    // Reached after a successful write, so a failed one is neither noted nor reported as an
    // effect.
    noteLocalChange(target, content, false);
    return ToolResult::success(QStringLiteral("Wrote ") + QString::number(content.toUtf8().size())
                                   + QStringLiteral(" bytes → ") + target,
                               {ToolEffects::FileWritten{target, content}});
}

ToolResult createDirectory(const QString& path)
{
    // The emptiness test and the messages use the normalised path, not the text the caller gave.
    const QString target = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (target.isEmpty())
        return ToolResult::failure(QStringLiteral("Error: no folder path given"));
    const AgentFilePlace place(target, true);
    if (place.failure())
        return ToolResult::failure(QStringLiteral("Error: ") + *place.failure());
    // Each missing folder is made and opened in the one before it, never through a link.
    const BeneathRoot::Opened folder = place.root().openFolder(place.relative(), true);
    if (folder.failure)
        return ToolResult::failure(QStringLiteral("Error: ") + place.failureText(*folder.failure));
    return ToolResult::success(QStringLiteral("Created ") + target, {ToolEffects::FileChanged{target}});
}

} // namespace ToolExecutor
