/*
 * Keeps the record of where the program, its projects and its data live, and derives other folders
 * from it. The record is held in a locked cache, filled from the user defaults first and from a
 * JSON file second; save() writes all three and moves the generation on. bootstrap() ties the
 * steps together: load, detect a layout from the running bundle if none is usable, create the
 * folders, and migrate old projects when approved. While no record is cached, the path getters
 * answer with folders under ~/DUZIVE.
 */
#include "services/foundation/DuziveInstallLayout.h"

#include "platform/JsonFile.h"
#include "platform/PlatformPaths.h"
#include "platform/UserDefaults.h"
#include "platform/Clock.h"
#include "platform/DateCodec.h"
#include "services/foundation/SandboxManager.h"
#include "platform/PathText.h"
#include "services/foundation/RunningBundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <cmath>
#include <mutex>

namespace DuziveInstallLayout {

namespace {

// The cache is read on every path check from any thread; a plain mutex keeps a loaded
// record's read down to a lock and a copy.
struct CacheState {
    std::mutex lock;
    std::optional<Layout> cached;
};

CacheState& cacheState()
{
    // Built at first use, so a caller that runs during static initialisation still finds a
    // constructed mutex.
    static CacheState state;
    return state;
}

// Part of pathsKey(), so that a result kept under the key of an earlier record no longer matches
// after a save.
std::atomic<quint64> g_generation{1};
// Set once at start by a program with its own folder structure (the installer).
std::atomic<void (*)()> g_saveDirectoryStructure{nullptr};

const QString kInstallRoot = QStringLiteral("installRoot");
const QString kAppBundlePath = QStringLiteral("appBundlePath");
const QString kProjectsPath = QStringLiteral("projectsPath");
const QString kDataPath = QStringLiteral("dataPath");
const QString kInstalledVersion = QStringLiteral("installedVersion");
const QString kInstalledAt = QStringLiteral("installedAt");

bool existsAt(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

// Asking for the path also creates the support folder, so a write can follow directly.
QString layoutFilePath()
{
    return PathText::join(appSupportDirectory(), QLatin1String(kFileName));
}

void storeInCache(const Layout& layout)
{
    CacheState& state = cacheState();
    std::lock_guard guard(state.lock);
    state.cached = layout;
}

// The bundle need not lie under the root: an app in /Applications is paired with the default root,
// and only Projects and Data are derived from the root.
Layout freshLayout(const QString& root, const QString& bundle)
{
    Layout layout;
    layout.installRoot = root;
    layout.appBundlePath = bundle;
    layout.projectsPath = PathText::join(root, QStringLiteral("Projects"));
    layout.dataPath = PathText::join(root, QStringLiteral("Data"));
    layout.installedVersion = RunningBundle::shortVersion();
    layout.installedAt = DateCodec::toUnixSeconds(Clock::shared().now());
    return layout;
}

// The data folder is not required, since ensureDirectoryStructure() can make it again; a missing
// program or projects folder means the record no longer fits the disk.
bool usable(const std::optional<Layout>& layout)
{
    return layout && existsAt(layout->appBundlePath) && existsAt(layout->projectsPath);
}

QString defaultRoot()
{
    return plainPath(QStringLiteral("~/DUZIVE"));
}

} // namespace

QByteArray Layout::toJson() const
{
    QJsonObject object;
    object.insert(kInstallRoot, installRoot);
    object.insert(kAppBundlePath, appBundlePath);
    object.insert(kProjectsPath, projectsPath);
    object.insert(kDataPath, dataPath);
    object.insert(kInstalledVersion, installedVersion);
    object.insert(kInstalledAt, installedAt);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<Layout> Layout::fromJson(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // One missing or wrongly typed member rejects the whole record, so callers never get half a
    // layout. An empty string still passes here; usable() turns down empty program and projects
    // paths later.
    for (const QString& key : {kInstallRoot, kAppBundlePath, kProjectsPath, kDataPath, kInstalledVersion}) {
        if (!object.value(key).isString())
            return std::nullopt;
    }
    if (!object.value(kInstalledAt).isDouble())
        return std::nullopt;
    Layout layout;
    layout.installRoot = object.value(kInstallRoot).toString();
    layout.appBundlePath = object.value(kAppBundlePath).toString();
    layout.projectsPath = object.value(kProjectsPath).toString();
    layout.dataPath = object.value(kDataPath).toString();
    layout.installedVersion = object.value(kInstalledVersion).toString();
    layout.installedAt = object.value(kInstalledAt).toDouble();
    return layout;
}

// Without a readable record the cache stays empty, and the next call looks again. A record found
// only in the file is copied to the defaults, where the next start finds it first.
void loadIfNeeded()
{
    {
        // This block ends before storeInCache() runs: the mutex is not recursive, and locking it
        // again on the same thread would deadlock.
        CacheState& state = cacheState();
        std::lock_guard guard(state.lock);
        if (state.cached)
            return;
    }
    // A stored value that does not decode is passed over, and the file gets its chance.
    if (const auto stored = storedLayoutJSON.stored()) {
        if (const auto layout = Layout::fromJson(*stored)) {
            storeInCache(*layout);
            return;
        }
    }
    const QString path = layoutFilePath();
    const JsonFile::ReadResult read = JsonFile::read(path, JsonFile::Shape::Object);
    if (!read.loaded())
        return;
    const auto layout = Layout::fromJson(read.bytes);
    if (!layout) {
        // A record without its members is damaged too: keep it from the next save.
        JsonFile::setAside(path);
        return;
    }
    storeInCache(*layout);
    storedLayoutJSON.set(read.bytes);
}

std::optional<Layout> cached()
{
    CacheState& state = cacheState();
    std::lock_guard guard(state.lock);
    return state.cached;
}

// Returns true only when both the defaults and the file were written. A record that cannot be
// encoded is refused before anything changes.
bool save(const Layout& layout)
{
    // JSON has no form for NaN or infinity: such a record cannot be encoded.
    if (!std::isfinite(layout.installedAt))
        return false;
    const QByteArray bytes = layout.toJson();
    if (bytes.isEmpty())
        return false;
    storedLayoutJSON.set(bytes);
    // The installer and a later launch read the file: the defaults reach it before
    // anyone is told the record was saved.
    const bool defaultsWritten = UserDefaults::standard().flush();
    const tl::expected<void, QString> written = JsonFile::write(layoutFilePath(), bytes, JsonFile::Mode::Shared);
    const bool fileWritten = written.has_value();
    if (!written)
        qWarning("DuziveInstallLayout: cannot write %s: %s", qPrintable(layoutFilePath()), qPrintable(written.error()));
    // This process goes on with the record either way; the caller learns it may not
    // survive a restart.
    storeInCache(layout);
    // Counted after the cache is filled, so whoever sees the new number also reads the new record.
    ++g_generation;
    // A registered function replaces the default folders, it does not add to them.
    if (void (*structure)() = g_saveDirectoryStructure.load())
        structure();
    else
        ensureDirectoryStructure();
    return fileWritten && defaultsWritten;
}

void setSaveDirectoryStructure(void (*structure)())
{
    g_saveDirectoryStructure = structure;
}

// The roots come from the cached record, which is why save() fills the cache first; otherwise the
// folders would appear under the previous or the default root. Existing folders are left as they
// are, so this can run at every start.
void ensureDirectoryStructure()
{
    QDir dir;
    dir.mkpath(rootPath());
    dir.mkpath(projectsRoot());
    dir.mkpath(dataRoot());
    dir.mkpath(PathText::join(projectsRoot(), QStringLiteral("Code-PDFs")));
    dir.mkpath(PathText::join(dataRoot(), QStringLiteral("cloud-temp")));
}

void detectFromRunningBundleIfNeeded()
{
    if (isUsable())
        return;
    const QString bundle = QDir::cleanPath(RunningBundle::path());
    const QString parent = PathText::parent(bundle);
    // The folder's name must match exactly, case included: /home/ann/DUZIVE/DUZIVE.app gives the
    // root /home/ann/DUZIVE.
    if (parent.isEmpty() || PathText::lastComponent(parent) != QLatin1String("DUZIVE"))
        return;
    save(freshLayout(parent, bundle));
}

void detectFromApplicationsInstallIfNeeded()
{
    if (isUsable())
        return;
    const QString bundle = QDir::cleanPath(RunningBundle::path());
    // The second test admits an Applications folder elsewhere, such as
    // /Users/ann/Applications/DUZIVE.app.
    if (!bundle.startsWith(QLatin1String("/Applications/"))
        && !bundle.contains(QLatin1String("/Applications/DUZIVE.app")))
        return;
    save(freshLayout(defaultRoot(), bundle));
}

// The order decides which layout wins: a usable stored record stops both detections, and a bundle
// inside a DUZIVE folder is tried before one in Applications.
bool bootstrap()
{
    loadIfNeeded();
    detectFromRunningBundleIfNeeded();
    detectFromApplicationsInstallIfNeeded();
    loadIfNeeded();
    const auto layout = cached();
    if (!layout)
        return false;
    // A record whose program or projects folder is gone, and that no detection replaced, stops
    // here before folders are created.
    if (!existsAt(layout->appBundlePath) || !existsAt(layout->projectsPath))
        return false;
    ensureDirectoryStructure();
    if (legacyMigrationApproved.value())
        migrateFromLegacyDocumentsIfEmpty();
    return true;
}

// Moves the old entries by renaming them one by one. Once one has arrived, Projects counts as
// taken and later calls leave everything alone.
void migrateFromLegacyDocumentsIfEmpty()
{
    loadIfNeeded();
    if (!usable(cached()))
        return;
    const QString legacy = legacyDocumentsStudio();
    if (!existsAt(legacy))
        return;
    const QString projects = projectsRoot();
    // Hidden and system entries count too, so a lone dot file or a broken link keeps the folder
    // from looking empty.
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    // The empty Code-PDFs folder that every save creates is ours, not the user's: it
    // must not make the folder count as taken, or the migration could never run.
    QStringList taken = QDir(projects).entryList(everything);
    const QString codePDFs = QStringLiteral("Code-PDFs");
    if (taken.contains(codePDFs) && QDir(PathText::join(projects, codePDFs)).isEmpty(everything))
        taken.removeOne(codePDFs);
    if (!taken.isEmpty())
        return;
    QDir legacyDir(legacy);
    if (!legacyDir.exists())
        return;
    for (const QString& name : legacyDir.entryList(everything, QDir::Unsorted)) {
        // Only top-level dot entries stay behind; those inside a moved folder go with it.
        if (name.startsWith(u'.'))
            continue;
        const QString target = PathText::join(projects, name);
        // exists() follows links and is false for a broken one, so the link itself is tested as
        // well. An old Code-PDFs also stays where it is when Projects already has that folder.
        if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
            continue;
        QDir().rename(PathText::join(legacy, name), target);
    }
}

// Looks at the disk at each call, so the answer can change while the cached record stays the same.
bool isUsable()
{
    loadIfNeeded();
    return usable(cached());
}

quint64 generation()
{
    return g_generation.load();
}

// Joins all that the default and recorded paths depend on here. The count starts at 1, so the
// first save changes the leading "1" to "2".
QString pathsKey()
{
    return QString::number(g_generation.load()) + u'\n' + PlatformPaths::home() + u'\n'
        + qEnvironmentVariable("XDG_DATA_HOME");
}

// Clears the cache alone; the defaults and the file remain, and the next getter loads from them
// again.
void resetForTesting()
{
    {
        CacheState& state = cacheState();
        std::lock_guard guard(state.lock);
        state.cached.reset();
    }
    ++g_generation;
}

// Like the getters below, this does not check that the folder exists.
QString rootPath()
{
    loadIfNeeded();
    const auto layout = cached();
    return layout ? layout->installRoot : defaultRoot();
}

QString appPath()
{
    loadIfNeeded();
    const auto layout = cached();
    return layout ? layout->appBundlePath : PathText::join(defaultRoot(), QStringLiteral("DUZIVE.app"));
}

QString projectsRoot()
{
    loadIfNeeded();
    const auto layout = cached();
    return layout ? layout->projectsPath : PathText::join(defaultRoot(), QStringLiteral("Projects"));
}

QString dataRoot()
{
    loadIfNeeded();
    const auto layout = cached();
    return layout ? layout->dataPath : PathText::join(defaultRoot(), QStringLiteral("Data"));
}

QString codePDFsRoot()
{
    return PathText::join(projectsRoot(), QStringLiteral("Code-PDFs"));
}

QString cloudTempRoot()
{
    return PathText::join(dataRoot(), QStringLiteral("cloud-temp"));
}

QString appSupportDirectory()
{
    const QString folder = PlatformPaths::applicationSupport();
    QDir().mkpath(folder);
    return folder;
}

QString appSupportProjectsDirectory()
{
    const QString projects = PathText::join(appSupportDirectory(), QStringLiteral("Projects"));
    QDir().mkpath(projects);
    return projects;
}

QString plainPath(const QString& path)
{
    if (path.isEmpty())
        return path;
    QString clean = QDir::cleanPath(PlatformPaths::expandTilde(path));
    // ".." at the root is the root itself; Qt keeps it, which would let "/../etc" slip
    // past every prefix test.
    while (clean.startsWith(QLatin1String("/../")))
        clean.remove(0, 3);
    // Each round above drops three characters, so "/../../etc" becomes "/../etc" and then "/etc".
    // A bare "/.." has no trailing slash and needs this case.
    if (clean == QLatin1String("/.."))
        clean = QStringLiteral("/");
    return clean;
}

QString legacyDocumentsStudio()
{
    return plainPath(QStringLiteral("~/Documents/DUZIVE-Studio"));
}

// The environment variable wins without a look at the disk. When neither folder exists the
// Projects one is returned, so callers must be ready for a path that is not there.
QString sourceRoot()
{
    const QString fromEnvironment = qEnvironmentVariable("DUZIVE_SOURCE_ROOT");
    if (!fromEnvironment.isEmpty())
        return plainPath(fromEnvironment);
    const QString inProjects = PathText::join(projectsRoot(), QStringLiteral("DUZIVE-Source"));
    if (existsAt(inProjects))
        return inProjects;
    const QString inData = PathText::join(dataRoot(), QStringLiteral("DUZIVE-Source"));
    if (existsAt(inData))
        return inData;
    return inProjects;
}

// Goes by names directly inside the folder; nothing is opened or parsed.
bool isValidStudioSource(const QString& path)
{
    const QString folder = plainPath(path);
    if (!existsAt(folder))
        return false;
    if (existsAt(PathText::join(folder, QStringLiteral("project.yml"))))
        return true;
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        if (name.endsWith(QLatin1String(".xcodeproj")))
            return true;
    }
    return false;
}

// The first valid candidate wins, in the order of the list. An invalid preferred path is passed
// over without notice, and the final fallback is returned unchecked.
QString resolveStudioSourcePath(const std::optional<QString>& preferred)
{
    QStringList candidates;
    if (preferred && !preferred->isEmpty())
        candidates << plainPath(*preferred);
    if (const auto sandbox = SandboxManager::activeSandboxPath())
        candidates << *sandbox;
    candidates << sourceRoot() << SandboxManager::masterPath()
               << PathText::join(projectsRoot(), QStringLiteral("VirovedAruzaz"))
               << PathText::join(appSupportDirectory(), QStringLiteral("VirovedAruzaz"));
    for (const QString& candidate : candidates) {
        if (isValidStudioSource(candidate))
            return plainPath(candidate);
    }
    return plainPath(sourceRoot());
}

} // namespace DuziveInstallLayout
