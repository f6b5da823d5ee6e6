/*
 * Installs the application bundle under a chosen root and records where it went. install()
 * resolves the typed root, replaces the old bundle with the payload, makes the project and data
 * folders, saves the layout and only then adds the launchers. The saved layout is the link between
 * runs: existingInstallRoot() and ensureInstallerDirectoryStructure() read it back. A failing step
 * before the launchers returns at once with a message for the user.
 */
#include "InstallProcedure.h"

#include "platform/PathText.h"
#include "platform/PlatformPaths.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/RunningBundle.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

// The icon lives in a static library's resources: registered before the first read, as
// nothing else references them and the linker would otherwise drop them.
static void registerAppResources()
{
    // Q_INIT_RESOURCE must not be used inside a namespace, so this function stands outside
    // InstallProcedure. The static local makes the registration run once, at the first call.
    static const bool registered = [] {
        Q_INIT_RESOURCE(app);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace InstallProcedure {

namespace {

const QString kAppBundle = QString::fromLatin1(kAppName) + QStringLiteral(".app");

bool itemExists(const QString& path)
{
    // exists() follows links and reports false for a link whose target is gone. The second test
    // still finds such a link, so that it can be removed before the copy.
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// An earlier copy of the application is replaced, never merged; a link is removed as a
// link, never followed.
bool removeItem(const QString& path)
{
    const QFileInfo info(path);
    // isDir() is also true for a link to a folder; without the link test the removal would go for
    // the target's contents.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

// A path as a desktop entry's Exec key holds it: in double quotes, where `"`, `` ` ``, `$`
// and a backslash take a backslash; the key's own escaping then doubles every backslash,
// and a per cent sign is doubled, as field codes start with one.
QString quotedExec(const QString& path)
{
    // For example, /opt/a$b becomes "/opt/a\\$b" with two backslashes: reading the key turns them
    // into one, and that one then escapes the dollar sign. A backslash in the path becomes four
    // for the same reason, and 50% becomes 50%%.
    QString quoted;
    for (const QChar c : path) {
        if (c == u'\\')
            quoted += QStringLiteral("\\\\\\\\");
        else if (c == u'"' || c == u'`' || c == u'$')
            quoted += QStringLiteral("\\\\") + c;
        else if (c == u'%')
            quoted += QStringLiteral("%%");
        else
            quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Writes a launcher unless a file there is not one (the user's own).
void writeLauncher(const QString& path, const QByteArray& entry)
{
    QFile existing(path);
    if (existing.exists()) {
        // A file that cannot be read is left alone too, since nothing shows that it is a launcher.
        if (!existing.open(QIODevice::ReadOnly) || !existing.read(64).startsWith("[Desktop Entry]"))
            return;
        existing.close();
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(entry) != entry.size())
        return;
    file.close();
    // The Desktop starts only launchers marked executable.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                        | QFileDevice::ExeOther);
}

// Runs after the layout is saved and reports nothing: a launcher or icon that cannot be written
// does not turn the install into a failed one.
void addLaunchers(const QString& appPath, const QString& desktopFolder)
{
    const QString icon = PathText::join(appPath, QStringLiteral("duzive.svg"));
    // QFile::copy() does not overwrite, so an icon from an earlier install has to go first.
    QFile::remove(icon);
    registerAppResources();
    QFile::copy(QStringLiteral(":/app/duzive.svg"), icon);
    // Files copied out of Qt resources are read-only; this gives the owner write access and
    // everyone read access.
    QFile::setPermissions(icon, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::ReadOther);
    const QByteArray entry = desktopEntry(appPath).toUtf8();
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    if (!applications.isEmpty() && QDir().mkpath(applications))
        writeLauncher(PathText::join(applications, QString::fromLatin1(kMenuEntryName)), entry);
    if (QDir().mkpath(desktopFolder))
        writeLauncher(PathText::join(desktopFolder, QString::fromLatin1(kDesktopEntryName)), entry);
}

bool makeFolder(const QString& path, QString* error)
{
    // mkpath() also succeeds when the folder is already there, so installing again over an
    // existing root passes.
    if (QDir().mkpath(path) && QFileInfo(path).isDir())
        return true;
    *error = QStringLiteral("The folder “%1” couldn’t be created.").arg(path);
    return false;
}

Outcome failed(const QString& why)
{
    return {false, QStringLiteral("Install failed: ") + why};
}

} // namespace

QString defaultInstallRoot()
{
    return PathText::join(PlatformPaths::home(), QString::fromLatin1(kAppName));
}

QString installRootIn(const QString& chosenFolder)
{
    return PathText::join(chosenFolder, QString::fromLatin1(kAppName));
}

// Expands only a lone ~ or a leading ~/ to the home folder: ~/Apps loses its first character and
// /Apps is added to the home path. Other text, such as ~name/Apps, is returned trimmed but
// otherwise unchanged.
QString expandedRoot(const QString& typed)
{
    const QString trimmed = typed.trimmed();
    if (trimmed == QLatin1String("~"))
        return PlatformPaths::home();
    if (trimmed.startsWith(QLatin1String("~/")))
        return PlatformPaths::home() + trimmed.mid(1);
    return trimmed;
}

// A payload inside the installer bundle wins over one lying beside it. With neither, the result is
// empty and install() answers with its own message.
std::optional<QString> payloadAppPath(const QString& installerBundle)
{
    const QString inside = PathText::join(PathText::join(installerBundle, QStringLiteral("Payload")), kAppBundle);
    if (itemExists(inside))
        return inside;
    // cleanPath() drops a trailing slash, so the parent is taken from the bundle's own path.
    const QString beside = PathText::join(PathText::parent(QDir::cleanPath(installerBundle)), kAppBundle);
    if (itemExists(beside))
        return beside;
    return std::nullopt;
}

// Gives the first line of the bundle's version file, reading at most 256 bytes. A missing,
// unreadable or blank file yields "0", so the result is never empty.
QString bundleVersion(const QString& appPath)
{
    QFile file(PathText::join(appPath, QStringLiteral("version")));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("0");
    const QString version = QString::fromUtf8(file.readLine(256)).trimmed();
    return version.isEmpty() ? QStringLiteral("0") : version;
}

std::optional<QString> existingInstallRoot()
{
    DuziveInstallLayout::loadIfNeeded();
    const std::optional<DuziveInstallLayout::Layout> layout = DuziveInstallLayout::cached();
    // A saved layout alone does not count as an install; its bundle must still be on disk.
    if (!layout || !itemExists(layout->appBundlePath))
        return std::nullopt;
    return layout->installRoot;
}

Outcome install(const QString& typedRoot, const std::optional<QString>& payload, const QString& desktopFolder)
{
    const QString root = expandedRoot(typedRoot);
    if (!payload)
        return {false, QStringLiteral("Error: bundled DUZIVE.app not found. Re-download the DMG.")};

    QString error;
    if (!makeFolder(root, &error))
        return failed(error);
    const QString appPath = PathText::join(root, kAppBundle);
    const QString projectsPath = PathText::join(root, QStringLiteral("Projects"));
    const QString dataPath = PathText::join(root, QStringLiteral("Data"));
    if (itemExists(appPath) && !removeItem(appPath))
        return failed(QStringLiteral("“%1” couldn’t be removed.").arg(appPath));
    // copyFolder() gets a target path that was cleared just before, so files of an earlier version
    // do not remain in the new bundle.
    if (const tl::expected<void, QString> copied = RunningBundle::copyFolder(*payload, appPath); !copied)
        return failed(copied.error());
    for (const QString& folder : {projectsPath, dataPath, PathText::join(projectsPath, QStringLiteral("Code-PDFs"))}) {
        if (!makeFolder(folder, &error))
            return failed(error);
    }

    DuziveInstallLayout::Layout layout;
    layout.installRoot = root;
    layout.appBundlePath = appPath;
    layout.projectsPath = projectsPath;
    layout.dataPath = dataPath;
    // Read from the installed copy, so it must come after the bundle is copied.
    layout.installedVersion = bundleVersion(appPath);
    // Milliseconds divided by 1000.0 give seconds since the epoch with the fraction kept: 1500 ms
    // is stored as 1.5.
    layout.installedAt = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    // A layout that cannot be written leaves DUZIVE without its install: that is a
    // failed install, before any Desktop link points at it.
    if (!DuziveInstallLayout::save(layout))
        return failed(QStringLiteral("Could not save install config"));

    addLaunchers(appPath, desktopFolder);
    return {true, QStringLiteral("Installed to ") + root};
}

QString desktopEntry(const QString& appPath)
{
    // Both paths go in through one arg() call. With two chained calls, a %2 inside the first path
    // would be taken for the second placeholder.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=DUZIVE\n"
                          "Comment=Build, run and ship software by talking to language models\n"
                          "Exec=%1\n"
                          "Icon=%2\n"
                          "Terminal=false\n"
                          "Categories=Development;IDE;\n")
        .arg(quotedExec(PathText::join(appPath, QStringLiteral("duzive"))),
             PathText::join(appPath, QStringLiteral("duzive.svg")));
}

// Recreates the root and projects folders of the saved layout, or the default ones when none is
// saved. Folders that exist stay as they are, so it can be called repeatedly.
void ensureInstallerDirectoryStructure()
{
    DuziveInstallLayout::loadIfNeeded();
    const std::optional<DuziveInstallLayout::Layout> layout = DuziveInstallLayout::cached();
    const QString root = layout ? layout->installRoot : defaultInstallRoot();
    const QString projects = layout ? layout->projectsPath : PathText::join(defaultInstallRoot(), QStringLiteral("Projects"));
    QDir dir;
    dir.mkpath(root);
    dir.mkpath(projects);
}

} // namespace InstallProcedure
