/*
 * Tells the program's own folders from the work folders inside them by comparing path text. Both
 * lists are built afresh from the current layout and platform folders, and a path goes to
 * whichever list has the deepest folder holding it.
 */
#include "services/foundation/OwnStateFolders.h"

#include "platform/PathText.h"
#include "platform/PlatformPaths.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/SandboxManager.h"

namespace OwnStateFolders {

namespace {

using DuziveInstallLayout::plainPath;

// The length of the deepest entry of `roots` that holds `path`; -1 when none does.
qsizetype ownStateDeepestHolder(const QString& path, const QStringList& roots)
{
    // Roots that hold the same path are all leading parts of it, so the longer text is the deeper
    // folder and lengths can stand for depth.
    qsizetype deepest = -1;
    for (const QString& root : roots) {
        if (!root.isEmpty() && root.size() > deepest && PathText::liesUnder(path, root))
            deepest = root.size();
    }
    return deepest;
}

} // namespace

QString agentCaches()
{
    return PathText::join(PlatformPaths::cache(), QStringLiteral("agent-caches"));
}

QString opsFolder()
{
    return PathText::join(PlatformPaths::home(), QStringLiteral(".duzive_ops"));
}

QStringList ownFolders()
{
    QStringList folders{
        plainPath(PlatformPaths::applicationSupport()),
        plainPath(PlatformPaths::config()),
        plainPath(PlatformPaths::state()),
        plainPath(PlatformPaths::logs()),
        plainPath(PlatformPaths::cache()),
        plainPath(PlatformPaths::runtime()),
        plainPath(DuziveInstallLayout::dataRoot()),
        plainPath(opsFolder()),
        plainPath(DuziveInstallLayout::appPath()),
    };
    // The account session falls back to the default install's Data folder while no
    // usable layout is loaded.
    const QString defaultData = plainPath(QStringLiteral("~/DUZIVE/Data"));
    // With the default install this folder is already in the list as the layout's Data folder, so
    // it is added only when it differs.
    if (!folders.contains(defaultData))
        folders << defaultData;
    // plainPath() leaves an empty text empty, so a folder with no location is dropped here.
    folders.removeAll(QString());
    return folders;
}

QStringList workFolders()
{
    const QString data = DuziveInstallLayout::dataRoot();
    QStringList folders{
        plainPath(DuziveInstallLayout::projectsRoot()),
        plainPath(PathText::join(PlatformPaths::applicationSupport(), QStringLiteral("Projects"))),
        plainPath(DuziveInstallLayout::cloudTempRoot()),
        plainPath(SandboxManager::sandboxBase()),
        plainPath(PathText::join(data, QStringLiteral("media"))),
        plainPath(agentCaches()),
    };
    folders.removeAll(QString());
    return folders;
}

bool holds(const QString& path, const QStringList& own, const QStringList& work)
{
    if (path.isEmpty())
        return false;
    const qsizetype ownDepth = ownStateDeepestHolder(path, own);
    // With own "/h/DUZIVE/Data" (14) and work "/h/DUZIVE/Data/media" (20), a file under "media" is
    // free because 14 is less than 20, while one in "Data/account" gives 14 against -1 and is own.
    // A folder in both lists ties and counts as own.
    return ownDepth >= 0 && ownDepth >= ownStateDeepestHolder(path, work);
}

bool holds(const QString& path)
{
    // Rebuilds both lists on each call; a caller with many paths to test can build them once and
    // use the other overload.
    return holds(path, ownFolders(), workFolders());
}

} // namespace OwnStateFolders
