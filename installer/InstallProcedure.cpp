#include "InstallProcedure.h"

#include "platform/PathText.h"
#include "platform/PlatformPaths.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/RunningBundle.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace InstallProcedure {

namespace {

const QString kAppBundle = QString::fromLatin1(kAppName) + QStringLiteral(".app");

bool itemExists(const QString& path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// An earlier copy of the application is replaced, never merged; a link is removed as a
// link, never followed.
bool removeItem(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

bool makeFolder(const QString& path, QString* error)
{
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

QString expandedRoot(const QString& typed)
{
    const QString trimmed = typed.trimmed();
    if (trimmed == QLatin1String("~"))
        return PlatformPaths::home();
    if (trimmed.startsWith(QLatin1String("~/")))
        return PlatformPaths::home() + trimmed.mid(1);
    return trimmed;
}

std::optional<QString> payloadAppPath(const QString& installerBundle)
{
    const QString inside = PathText::join(PathText::join(installerBundle, QStringLiteral("Payload")), kAppBundle);
    if (itemExists(inside))
        return inside;
    const QString beside = PathText::join(PathText::parent(QDir::cleanPath(installerBundle)), kAppBundle);
    if (itemExists(beside))
        return beside;
    return std::nullopt;
}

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
    if (!RunningBundle::copyFolder(*payload, appPath, &error))
        return failed(error);
    for (const QString& folder : {projectsPath, dataPath, PathText::join(projectsPath, QStringLiteral("Code-PDFs"))}) {
        if (!makeFolder(folder, &error))
            return failed(error);
    }

    DuziveInstallLayout::Layout layout;
    layout.installRoot = root;
    layout.appBundlePath = appPath;
    layout.projectsPath = projectsPath;
    layout.dataPath = dataPath;
    layout.installedVersion = bundleVersion(appPath);
    layout.installedAt = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    // A layout that cannot be written leaves DUZIVE without its install: that is a
    // failed install, before any Desktop link points at it.
    if (!DuziveInstallLayout::save(layout))
        return failed(QStringLiteral("Could not save install config"));

    QDir().mkpath(desktopFolder);
    QFile::link(appPath, PathText::join(desktopFolder, QString::fromLatin1(kAppName)));
    return {true, QStringLiteral("Installed to ") + root};
}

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
