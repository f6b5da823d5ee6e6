#include "services/tools/DeletePath.h"

#include "platform/TreeRemoval.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/AgentFilePlace.h"
#include "services/tools/LocalChangeNote.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace ToolExecutor {

namespace {

// Removes the entry at `place` from its parent folder, opened below the root without
// following a link; nothing, or the tool's answer when it could not.
std::optional<ToolResult> removeBelow(const AgentFilePlace& place)
{
    const QString& target = place.path();
    const auto missing = [&target] { return ToolResult::failure(QStringLiteral("Error: no such file or folder: ") + target); };
    // The root itself: its own path is DUZIVE's setting, so its parent is opened as named.
    if (place.relative().isEmpty()) {
        struct stat info {};
        if (::lstat(QFile::encodeName(target).constData(), &info) != 0)
            return missing();
        if (TreeRemoval::remove(target))
            return ToolResult::failure(QStringLiteral("Error: could not remove ") + target);
        return std::nullopt;
    }
    const BeneathRoot::Parent parent = place.root().openParent(place.relative(), false);
    if (parent.failure && parent.failure->error == ENOENT)
        return missing();
    if (parent.failure)
        return ToolResult::failure(QStringLiteral("Error: ") + place.failureText(*parent.failure));
    struct stat info {};
    if (::fstatat(parent.folder.get(), parent.name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return missing();
    // Never enters a link: a link goes itself, what it points at stays.
    if (TreeRemoval::removeAt(parent.folder.get(), parent.name))
        return ToolResult::failure(QStringLiteral("Error: could not remove ") + target);
    return std::nullopt;
}

} // namespace

ToolResult deletePath(const QString& path)
{
    const QString target = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (target.isEmpty())
        return ToolResult::failure(QStringLiteral("Error: no path given"));
    const AgentFilePlace place(target, false);
    if (place.failure())
        return ToolResult::failure(QStringLiteral("Error: ") + *place.failure());
    if (std::optional<ToolResult> failed = removeBelow(place))
        return *failed;
    noteLocalChange(target, std::nullopt, true);
    return ToolResult::success(QStringLiteral("Deleted ") + target);
}

} // namespace ToolExecutor
