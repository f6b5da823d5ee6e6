#include "services/foundation/InstallFolderBuilder.h"

#include "platform/PathText.h"
#include "services/foundation/ProgramModules.h"
#include "services/foundation/RunningBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace InstallFolderBuilder {

namespace {

bool existsAt(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A folder with its intermediate folders; an existing folder is fine, a file in the
// way is not.
bool makeFolder(const QString& path, QString* error)
{
    if (QDir().mkpath(path) && QFileInfo(path).isDir())
        return true;
    *error = QStringLiteral("The folder \"%1\" couldn't be created in \"%2\".")
                 .arg(PathText::lastComponent(path), PathText::parent(path));
    return false;
}

} // namespace

Source Source::running()
{
    const QString bundle = RunningBundle::path();
    const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return {bundle, PathText::join(bundle, executable), RunningBundle::shortVersion()};
}

QString installedExecutable(const Source& source)
{
    return PathText::join(PathText::join(QLatin1String(kInstallFolderName), QLatin1String(kAppBundleName)),
                          QFileInfo(source.executablePath).fileName());
}

bool copyApplication(const Source& source, const QString& destination, QString* error)
{
    if (PathText::lastComponent(QDir::cleanPath(source.bundlePath)) == QLatin1String(kAppBundleName))
        return RunningBundle::copyFolder(source.bundlePath, destination, error);
    const QFileInfo executable(source.executablePath);
    if (!executable.isFile()) {
        *error = QStringLiteral("The application \"%1\" doesn't exist.").arg(source.executablePath);
        return false;
    }
    if (!makeFolder(destination, error))
        return false;
    // QFile::copy keeps the mode, so the copy stays executable.
    if (!QFile::copy(executable.filePath(), PathText::join(destination, executable.fileName()))) {
        *error = QStringLiteral("The file \"%1\" couldn't be copied.").arg(executable.fileName());
        return false;
    }
    // The program's own libraries that it loads on first use travel with it.
    for (const QString& module : ProgramModules::fileNames()) {
        const QFileInfo library(executable.dir().filePath(module));
        if (!library.isFile())
            continue;
        if (!QFile::copy(library.filePath(), PathText::join(destination, module))) {
            *error = QStringLiteral("The file \"%1\" couldn't be copied.").arg(module);
            return false;
        }
    }
    return true;
}

Result build(const QString& root, const Source& source, double installedAt)
{
    Result result;
    const QString app = PathText::join(root, QLatin1String(kAppBundleName));
    const QString projects = PathText::join(root, QStringLiteral("Projects"));
    const QString data = PathText::join(root, QStringLiteral("Data"));

    if (!makeFolder(root, &result.error))
        return result;
    if (!existsAt(app) && !copyApplication(source, app, &result.error)) {
        // Nothing was there before: what the failed copy left is ours to remove.
        QDir(app).removeRecursively();
        QFile::remove(app);
        return result;
    }
    if (!makeFolder(projects, &result.error) || !makeFolder(data, &result.error))
        return result;

    DuziveInstallLayout::Layout layout;
    layout.installRoot = root;
    layout.appBundlePath = app;
    layout.projectsPath = projects;
    layout.dataPath = data;
    layout.installedVersion = source.version.isEmpty() ? QStringLiteral("0") : source.version;
    layout.installedAt = installedAt;
    result.saved = DuziveInstallLayout::save(layout);
    result.layout = layout;
    return result;
}

} // namespace InstallFolderBuilder
