#include "services/foundation/WorkspaceBoundaryGuard.h"

#include "platform/UrlText.h"
#include "platform/Utf8File.h"
#include "services/foundation/SandboxManager.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/OwnStateFolders.h"
#include "services/foundation/GitControlFiles.h"
#include "services/foundation/ProjectVaultGuard.h"
#include "platform/PathText.h"
#include "services/foundation/StudioHomePath.h"

#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <mutex>

namespace WorkspaceBoundaryGuard {

namespace {

using DuziveInstallLayout::plainPath;

// The full normalisation calls operations that normalise paths themselves; those inner
// calls only expand and standardise. The depth belongs to one call chain, so each
// thread keeps its own.
thread_local int t_depth = 0;

// The full normalisations run so far, across all threads.
std::atomic<quint64> s_normalizations{0};

struct DepthGuard {
    DepthGuard() { ++t_depth; }
    ~DepthGuard() { --t_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

struct RootsCache {
    std::mutex lock;
    QString key;
    QStringList roots;
};

QStringList buildWritableRoots()
{
    QStringList roots{
        plainPath(DuziveInstallLayout::projectsRoot()),
        plainPath(DuziveInstallLayout::dataRoot()),
        plainPath(PathText::join(DuziveInstallLayout::dataRoot(), QStringLiteral("cloud-temp"))),
        plainPath(DuziveInstallLayout::appSupportDirectory()),
        plainPath(DuziveInstallLayout::appSupportProjectsDirectory()),
    };
    const QString documents = StudioHomePath::join(QStringLiteral("Documents"));
    roots.removeIf([&documents](const QString& root) {
        const QString compared = root.startsWith(u'~') ? StudioHomePath::join(root.mid(1)) : root;
        return PathText::liesUnder(compared, documents);
    });
    return roots;
}

// Built once per install layout: saving a new layout (the install-location chooser)
// moves the boundary with it.
QStringList expandedWritableRoots()
{
    static RootsCache cache;
    const QString current = DuziveInstallLayout::pathsKey();
    {
        std::lock_guard guard(cache.lock);
        if (cache.key == current)
            return cache.roots;
    }
    const QStringList roots = buildWritableRoots();
    std::lock_guard guard(cache.lock);
    cache.roots = roots;
    cache.key = current;
    return roots;
}

// realPath(), counting the links followed so far so that a loop ends.
QString realPathFrom(const QString& path, int hops)
{
    if (hops > 40 || path.isEmpty())
        return QString();
    QString current = QDir::cleanPath(path);
    QStringList missing;
    QString real;
    while (true) {
        const QFileInfo info(current);
        if (info.exists()) {
            real = info.canonicalFilePath();
            if (real.isEmpty())
                return QString();
            break;
        }
        if (info.isSymLink()) {
            real = realPathFrom(info.symLinkTarget(), hops + 1);
            if (real.isEmpty())
                return QString();
            break;
        }
        if (current == QLatin1String("/") || current.isEmpty()) {
            real = QStringLiteral("/");
            break;
        }
        missing.prepend(PathText::lastComponent(current));
        current = PathText::parent(current);
    }
    for (const QString& component : missing)
        real = PathText::join(real, component);
    return real;
}

QStringList realPaths(const QStringList& paths)
{
    QStringList resolved;
    for (const QString& path : paths) {
        const QString real = realPath(path);
        if (!real.isEmpty())
            resolved << real;
    }
    return resolved;
}

bool realPathLeavesRoots(const QString& path)
{
    const QString real = realPath(path);
    if (real.isEmpty())
        return true;
    if (!PathText::liesUnderAny(real, realPaths(expandedWritableRoots())))
        return true;
    // A link inside a work folder that leads into the program's own state.
    if (OwnStateFolders::holds(real, realPaths(OwnStateFolders::ownFolders()),
                               realPaths(OwnStateFolders::workFolders())))
        return true;
    return PathText::liesUnderAny(real, realPaths(SandboxManager::protectedMasterPaths()));
}

bool isOwnSourceName(const QString& path)
{
    return PathText::lastComponent(path).toLower() == QLatin1String("virovedaruzaz");
}

QString projectsJoined(const QString& rest)
{
    const QString projects = DuziveInstallLayout::projectsRoot();
    return rest.isEmpty() ? projects : PathText::join(projects, rest);
}

// "<anything>/Library/Application Support/DUZIVE/<suffix>" (macOS) and
// "<anything>/.local/share/DUZIVE/<suffix>" (the Linux default) of another user or
// machine: onto this install.
std::optional<QString> remapForeignAppSupportPath(const QString& path)
{
    qsizetype found = -1;
    qsizetype markerLength = 0;
    for (const QLatin1String marker : {QLatin1String("/Library/Application Support/DUZIVE/"),
                                       QLatin1String("/.local/share/DUZIVE/")}) {
        const qsizetype at = path.indexOf(marker, 0, Qt::CaseInsensitive);
        if (at >= 0 && (found < 0 || at < found)) {
            found = at;
            markerLength = marker.size();
        }
    }
    if (found < 0)
        return std::nullopt;
    const QString suffix = path.mid(found + markerLength);
    if (suffix == QLatin1String("Projects") || suffix.startsWith(QLatin1String("Projects/")))
        return projectsJoined(suffix.mid(qMin<qsizetype>(suffix.size(), 9)));
    if (suffix.startsWith(QLatin1String("Projects")))
        return projectsJoined(UrlText::trimSlashes(suffix.mid(8)));
    return PathText::join(DuziveInstallLayout::appSupportDirectory(), suffix);
}

std::optional<QString> remapDuziveLayoutSuffix(const QString& suffix)
{
    if (suffix.isEmpty())
        return DuziveInstallLayout::rootPath();
    QStringList pieces = suffix.split(u'/', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    const QString first = pieces.takeFirst();
    const QString rest = pieces.join(u'/');
    if (first == QLatin1String("Projects"))
        return projectsJoined(rest);
    if (first == QLatin1String("Data")) {
        const QString data = DuziveInstallLayout::dataRoot();
        return rest.isEmpty() ? data : PathText::join(data, rest);
    }
    return PathText::join(DuziveInstallLayout::rootPath(), suffix);
}

std::optional<QString> remapForeignDuziveLayoutPath(const QString& path)
{
    static const QLatin1String marker("/DUZIVE/");
    const qsizetype at = path.indexOf(marker, 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    return remapDuziveLayoutSuffix(path.mid(at + marker.size()));
}

QString ownSourceOr(const QString& path)
{
    if (isOwnSourceName(path) && !DuziveInstallLayout::isValidStudioSource(path))
        return DuziveInstallLayout::resolveStudioSourcePath(path);
    return path;
}

} // namespace

QString normalizeWorkspacePath(const QString& path)
{
    if (t_depth >= 1)
        return plainPath(path);
    const DepthGuard depth;
    s_normalizations.fetch_add(1, std::memory_order_relaxed);
    QString s = plainPath(path);
    if (s.isEmpty())
        return s;
    if (s.startsWith(QLatin1String("/Users/user/")))
        s = plainPath(QStringLiteral("~/") + s.mid(12));
    if (pathMatchesAnyWritableRoot(s))
        return ownSourceOr(s);
    if (DuziveInstallLayout::isValidStudioSource(s))
        return s;
    auto remapped = remapForeignAppSupportPath(s);
    if (!remapped)
        remapped = remapForeignDuziveLayoutPath(s);
    if (!remapped)
        return s;
    return ownSourceOr(plainPath(*remapped));
}

quint64 normalizationCount()
{
    return s_normalizations.load(std::memory_order_relaxed);
}

bool isOutsideWorkspace(const QString& path)
{
    const QString p = normalizeWorkspacePath(path);
    if (p.isEmpty())
        return false;
    if (SandboxManager::isProtectedMasterPath(p))
        return true;
    if (!pathMatchesAnyWritableRoot(p))
        return true;
    // The program's own state is never the agents' to write, wherever it lies.
    if (OwnStateFolders::holds(p))
        return true;
    return realPathLeavesRoots(p);
}

QString blockWriteMessage(const QString& path)
{
    const QString p = normalizeWorkspacePath(path);
    if (SandboxManager::isProtectedMasterPath(p))
        return SandboxManager::blockWriteMessage(p);
    if (ProjectVaultGuard::isInsideVault(p))
        return ProjectVaultGuard::blockWriteMessage(p);
    if (GitControlFiles::isControlPathAnyhow(p))
        return GitControlFiles::blockWriteMessage(p);
    return QStringLiteral("❌ **Outside DUZIVE workspace** — agents cannot modify files here:\n") + p
        + QStringLiteral("\n\nDUZIVE only writes project working copies inside:\n• ")
        + DuziveInstallLayout::projectsRoot() + QStringLiteral("\n• ")
        + PathText::join(DuziveInstallLayout::dataRoot(), QStringLiteral("cloud-temp")) + QStringLiteral("\n• ")
        + DuziveInstallLayout::appSupportDirectory()
        + QStringLiteral("\n\n**Your originals are safe.** Create or open a Cloud Project; DUZIVE will use a "
                         "temp working copy.");
}

QString redirectScaffoldRoot(const QString& proposedRoot, const QString& projectName)
{
    Q_UNUSED(proposedRoot);
    Q_UNUSED(projectName);
    return DuziveInstallLayout::projectsRoot();
}

std::optional<QString> redirectBuildPath(const QString& path)
{
    const QString p = normalizeWorkspacePath(path);
    if (!isOutsideWorkspace(p))
        return p;
    const QString name = PathText::lastComponent(p);
    if (name.isEmpty())
        return std::nullopt;
    const QString candidate = PathText::join(DuziveInstallLayout::projectsRoot(), name);
    if (QFileInfo::exists(candidate))
        return candidate;
    return std::nullopt;
}

bool isFatalToolBlock(const QString& toolResult)
{
    for (const char* marker : {"Outside DUZIVE workspace", "Protected DUZIVE master", "Cloud-first",
                               "Protected project vault"}) {
        if (toolResult.contains(QLatin1String(marker), Qt::CaseSensitive))
            return true;
    }
    return false;
}

QString systemPromptBlock()
{
    const QString projects = DuziveInstallLayout::projectsRoot();
    const QString data = DuziveInstallLayout::dataRoot();
    const QStringList lines{
        QStringLiteral("CLOUD-FIRST (mandatory):"),
        QStringLiteral("- Canonical project source is the central cloud server — NEVER ~/Documents."),
        QStringLiteral("- Open projects via Cloud sidebar → pull-to-temp → edit in temp → auto-sync push."),
        QStringLiteral("- write_file / edit_file under cloud-temp only syncs back; Documents paths are blocked."),
        QString(),
        QStringLiteral("WORKSPACE BOUNDARY (mandatory):"),
        QStringLiteral("- write_file, edit_file, delete_path, scaffold_project ONLY under:"),
        QStringLiteral("  • ") + projects + QStringLiteral(" (installer Projects folder)"),
        QStringLiteral("  • cloud-temp (pull-to-temp scratch)"),
        QStringLiteral("  • ") + data,
        // The application-support folder as it really lies on this machine.
        QStringLiteral("  • ") + DuziveInstallLayout::appSupportDirectory() + u'/',
        QStringLiteral("- NEVER modify DUZIVE master source at ") + SandboxManager::masterPath()
            + QStringLiteral(" — use cloud project \"duzive\"."),
        QStringLiteral("- NEW projects register on cloud first; local temp is a disposable cache for Xcode open/run."),
        QStringLiteral("- Self-improve DUZIVE by opening cloud project **duzive** (fix DUZIVE with DUZIVE)."),
        QStringLiteral("- Always use THIS machine's paths (e.g. ") + projects
            + QStringLiteral(") — never another user's /home/… home."),
        QString(),
        QStringLiteral("XCODE BUILD (mandatory):"),
        QStringLiteral("- xcodebuild -scheme must match project.yml `name:` or the .xcodeproj folder name — NEVER "
                       "DedeDaZezuzav, Army, Hyper, Implementation, etc."),
        QStringLiteral("- Prefer build_project tool over hand-written xcodebuild commands."),
    };
    return lines.join(u'\n');
}

std::optional<QString> clampChatProjectPath(const std::optional<QString>& path)
{
    if (!path || path->isEmpty())
        return std::nullopt;
    const QString p = normalizeWorkspacePath(*path);
    if (DuziveInstallLayout::isValidStudioSource(p))
        return p;
    if (p.isEmpty() || SandboxManager::isProtectedMasterPath(p) || !pathMatchesAnyWritableRoot(p)
        || OwnStateFolders::holds(p))
        return std::nullopt;
    if (isOwnSourceName(p))
        return DuziveInstallLayout::resolveStudioSourcePath(p);
    return p;
}

void ensureStudioReadme()
{
    const QString projects = DuziveInstallLayout::projectsRoot();
    const QString file = PathText::join(projects, QStringLiteral("README.md"));
    // Only into a Projects folder that exists: the note is no reason to create one.
    if (!QFileInfo(projects).isDir() || QFileInfo::exists(file) || QFileInfo(file).isSymLink())
        return;
    const std::optional<QString> failure = Utf8File::writeAtomically(file, QStringLiteral(
                  "# DUZIVE Projects\n\nThis folder is legacy/local metadata only. Canonical projects live on the "
                  "server.\n\n- Open projects from the Cloud sidebar.\n- DUZIVE pulls them into `Data/cloud-temp` "
                  "while you work.\n- Press Sync to push temp edits to the server and refresh from server.\n- Your "
                  "originals (e.g. ~/Projects/…) stay safe on disk."));
    if (failure)
        qWarning("WorkspaceBoundaryGuard: cannot write %s", qPrintable(file));
}

QString realPath(const QString& path)
{
    return realPathFrom(path, 0);
}

bool pathMatchesAnyWritableRoot(const QString& path)
{
    return PathText::liesUnderAny(path, expandedWritableRoots());
}

QStringList writableRoots()
{
    return expandedWritableRoots();
}

} // namespace WorkspaceBoundaryGuard
