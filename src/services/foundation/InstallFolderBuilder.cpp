/*
 * Puts an install folder together step by step and records it as the current layout. build() makes
 * the root, copies the application if nothing is at its place, makes the two working folders and
 * only then saves the layout, so a record is written only for folders that are there. The first
 * failing step carries its message through the remaining ones to the result.
 */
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

// exists() follows links and is false for one whose target is gone. The link test makes such a
// link count as occupied, so build() neither copies over it nor removes it.
bool existsAt(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A folder with its intermediate folders; an existing folder is fine, a file in the
// way is not.
tl::expected<void, QString> makeFolder(const QString& path)
{
    if (QDir().mkpath(path) && QFileInfo(path).isDir())
        return {};
    return tl::unexpected(QStringLiteral("The folder \"%1\" couldn't be created in \"%2\".")
                              .arg(PathText::lastComponent(path), PathText::parent(path)));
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
    // Only the file name of the source is used: "/b/out/duzive" gives "DUZIVE/DUZIVE.app/duzive".
    return PathText::join(PathText::join(QLatin1String(kInstallFolderName), QLatin1String(kAppBundleName)),
                          QFileInfo(source.executablePath).fileName());
}

tl::expected<void, QString> copyApplication(const Source& source, const QString& destination)
{
    // cleanPath() drops a trailing separator first, so "/opt/DUZIVE.app/" is recognised as a
    // bundle too.
    if (PathText::lastComponent(QDir::cleanPath(source.bundlePath)) == QLatin1String(kAppBundleName))
        return RunningBundle::copyFolder(source.bundlePath, destination);
    const QFileInfo executable(source.executablePath);
    if (!executable.isFile())
        return tl::unexpected(QStringLiteral("The application \"%1\" doesn't exist.").arg(source.executablePath));
    if (tl::expected<void, QString> made = makeFolder(destination); !made)
        return made;
    // QFile::copy keeps the mode, so the copy stays executable.
    if (!QFile::copy(executable.filePath(), PathText::join(destination, executable.fileName())))
        return tl::unexpected(QStringLiteral("The file \"%1\" couldn't be copied.").arg(executable.fileName()));
    // The program's own libraries that it loads on first use travel with it.
    for (const QString& module : ProgramModules::fileNames()) {
        // A library that is not beside the executable is skipped, but one that is there and cannot
        // be copied fails the whole copy.
        const QFileInfo library(executable.dir().filePath(module));
        if (!library.isFile())
            continue;
        if (!QFile::copy(library.filePath(), PathText::join(destination, module)))
            return tl::unexpected(QStringLiteral("The file \"%1\" couldn't be copied.").arg(module));
    }
    return {};
}

// Success takes two checks by the caller: an unset layout means a step failed and the error says
// why, while a set layout with `saved` false means the folders are in place but saving reported
// failure, with no error text.
Result build(const QString& root, const Source& source, double installedAt)
{
    Result result;
    const QString app = PathText::join(root, QLatin1String(kAppBundleName));
    const QString projects = PathText::join(root, QStringLiteral("Projects"));
    const QString data = PathText::join(root, QStringLiteral("Data"));

    tl::expected<void, QString> placed = makeFolder(root);
    // The clean-up below depends on this test: it deletes whatever is at the application's path,
    // which must never be a bundle that was there before the call.
    if (placed && !existsAt(app)) {
        placed = copyApplication(source, app);
        // Nothing was there before: what the failed copy left is ours to remove.
        if (!placed) {
            QDir(app).removeRecursively();
            // Takes away a plain file or link left at that path; when the folder is already gone,
            // this fails harmlessly and the result is ignored.
            QFile::remove(app);
        }
    }
    if (placed)
        placed = makeFolder(projects);
    if (placed)
        placed = makeFolder(data);
    if (!placed) {
        result.error = placed.error();
        return result;
    }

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
