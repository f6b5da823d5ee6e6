/*
 * Works out where the program's own source, its reference copy and its sandboxes lie, and tells
 * whether a path belongs to the protected source. The source path is looked up afresh on each
 * call, while the two paths below the data folder come from a cache that calls share under a lock.
 * The write guard tests a path against a list of roots that leaves the sandbox base out. Two text
 * checks pick out chat requests to build a sandbox or to promote one.
 */
#include "services/foundation/SandboxManager.h"

#include "platform/PlatformPaths.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "platform/PathText.h"
#include "services/foundation/KeywordMatch.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QFileInfo>
#include <mutex>

namespace SandboxManager {

namespace {

// The reference copy and the sandbox base are fixed once for an install: they are
// rebuilt only when a new install layout is saved (the data folder moves with it).
struct FixedPaths {
    std::mutex lock;
    QString key;
    QString masterCopy;
    QString sandboxBase;
};

// The guard ends with the return, so the reference comes back unlocked: a caller takes `lock`
// again and copies the field out, since another call may be rebuilding it. The mutex is not
// recursive, so it must not be held while calling this.
FixedPaths& fixedPaths()
{
    static FixedPaths paths;
    const QString current = DuziveInstallLayout::pathsKey();
    std::lock_guard guard(paths.lock);
    if (paths.key != current) {
        const QString data = DuziveInstallLayout::dataRoot();
        paths.masterCopy = PathText::join(data, QStringLiteral("DUZIVE-Master-Copy"));
        paths.sandboxBase = PathText::join(data, QStringLiteral("_sandbox_build/DUZIVE"));
        paths.key = current;
    }
    return paths;
}

} // namespace

QString masterPath()
{
    // Neither this folder nor the last fallback is checked for existence, so a caller has to test
    // the result before copying from it.
    const QString fromEnvironment = qEnvironmentVariable("DUZIVE_SOURCE_ROOT");
    if (!fromEnvironment.isEmpty())
        return PlatformPaths::expandTilde(fromEnvironment);
    const QString inData = PathText::join(DuziveInstallLayout::dataRoot(), QStringLiteral("DUZIVE-Source"));
    if (QFileInfo::exists(inData))
        return inData;
    return PathText::join(DuziveInstallLayout::projectsRoot(), QStringLiteral("VirovedAruzaz"));
}

QString masterCopyPath()
{
    FixedPaths& paths = fixedPaths();
    std::lock_guard guard(paths.lock);
    return paths.masterCopy;
}

QString sandboxBase()
{
    FixedPaths& paths = fixedPaths();
    std::lock_guard guard(paths.lock);
    return paths.sandboxBase;
}

std::optional<QString> activeSandboxPath()
{
    const auto stored = activeSandboxSetting.stored();
    // An empty stored text is read as none here as well, so a caller never gets a path that is
    // present but empty.
    if (!stored || stored->isEmpty())
        return std::nullopt;
    return stored;
}

void setActiveSandboxPath(const std::optional<QString>& path)
{
    if (!path || path->isEmpty())
        activeSandboxSetting.remove();
    else
        activeSandboxSetting.set(*path);
}

QStringList protectedMasterPaths()
{
    // The projects folder's copy stays protected even when masterPath() resolves elsewhere, such
    // as to the environment's folder. When it is also the fallback it is listed twice, which
    // changes no answer.
    return {DuziveInstallLayout::plainPath(masterPath()),
            DuziveInstallLayout::plainPath(masterCopyPath()),
            DuziveInstallLayout::plainPath(
                PathText::join(DuziveInstallLayout::projectsRoot(), QStringLiteral("VirovedAruzaz")))};
}

bool isProtectedMasterPath(const QString& path)
{
    const QString candidate = DuziveInstallLayout::plainPath(path);
    if (candidate.isEmpty())
        return false;
    for (const QString& root : protectedMasterPaths()) {
        if (PathText::liesUnder(candidate, root))
            return true;
    }
    return false;
}

QString blockWriteMessage(const QString& path)
{
    return QStringLiteral("❌ **Protected DUZIVE master source** — agents cannot modify:\n")
        + WorkspaceBoundaryGuard::normalizeWorkspacePath(path)
        + QStringLiteral("\n\nSelf-improvement runs in sandbox only:\n`") + sandboxBase()
        + QStringLiteral("/<timestamp>`\n\nSay **build duzive** to create a sandbox copy, or **Apply changes to "
                         "master** after a successful sandbox build.");
}

bool looksLikeSelfBuildRequest(const QString& lower)
{
    using KeywordMatch::containsAny;
    if (containsAny(lower, {"build duzive", "improve duzive", "fix duzive", "duzive source", "duzive app source"}))
        return true;
    if (KeywordMatch::containsAll(lower, {"duzive", "self"}))
        return true;
    // This search is case-sensitive, hence the need for lowered text; the folder name alone is not
    // enough without one of the verbs.
    return lower.contains(QLatin1String("virovedaruzaz")) && containsAny(lower, {"edit", "fix", "build"});
}

bool looksLikeApplyToMaster(const QString& lower)
{
    return KeywordMatch::containsAny(lower,
                                     {"apply changes to master", "merge sandbox to master", "promote sandbox to master"});
}

} // namespace SandboxManager
