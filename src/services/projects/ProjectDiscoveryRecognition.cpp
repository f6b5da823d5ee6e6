#include "services/projects/ProjectDiscovery.h"

#include "platform/PathText.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace ProjectDiscovery {

namespace {

bool recognitionHasItem(const QString& folder, const QString& name)
{
    return QFileInfo::exists(PathText::join(folder, name));
}

bool recognitionHasFolder(const QString& folder, const QString& name)
{
    return QFileInfo(PathText::join(folder, name)).isDir();
}

} // namespace

std::optional<QStringList> folderEntriesIfListable(const QString& path)
{
    QDir dir(path);
    if (path.isEmpty() || !dir.exists() || !dir.isReadable())
        return std::nullopt;
    return dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList folderEntries(const QString& path)
{
    return folderEntriesIfListable(path).value_or(QStringList());
}

bool anyEntryEndsWith(const QStringList& entries, QLatin1StringView suffix)
{
    for (const QString& entry : entries) {
        if (entry.endsWith(suffix))
            return true;
    }
    return false;
}

QStringList knownScanRoots()
{
    QStringList roots;
    for (const QString& candidate : {DuziveInstallLayout::cloudTempRoot(), DuziveInstallLayout::projectsRoot(),
                                     duziveProjectsRoot()}) {
        const QString normalized = WorkspaceBoundaryGuard::normalizeWorkspacePath(candidate);
        if (!roots.contains(normalized) && QFileInfo::exists(normalized))
            roots.append(normalized);
    }
    return roots;
}

bool looksLikeProject(const QString& path)
{
    for (const char* marker : {"project.yml", "Package.swift", "requirements.txt", "index.html", "CMakeLists.txt"}) {
        if (recognitionHasItem(path, QLatin1String(marker)))
            return true;
    }
    const QStringList entries = folderEntries(path);
    if (anyEntryEndsWith(entries, QLatin1StringView(".ino")) || anyEntryEndsWith(entries, QLatin1StringView(".csproj"))
        || anyEntryEndsWith(entries, QLatin1StringView(".xcodeproj")) || recognitionHasFolder(path, QStringLiteral("Windows")))
        return true;
    // An Arduino sketch lives in a folder of its own name, one level down.
    for (const QString& entry : entries) {
        const QString child = PathText::join(path, entry);
        if (QFileInfo(child).isDir() && anyEntryEndsWith(folderEntries(child), QLatin1StringView(".ino")))
            return true;
    }
    return false;
}

QString inferType(const QString& path)
{
    const QStringList entries = folderEntries(path);
    if (recognitionHasFolder(path, QStringLiteral("Windows")) || anyEntryEndsWith(entries, QLatin1StringView(".csproj")))
        return QStringLiteral("windows_csharp");
    if (recognitionHasItem(path, QStringLiteral("project.yml")))
        return QStringLiteral("apple_app");
    if (anyEntryEndsWith(entries, QLatin1StringView(".ino")))
        return QStringLiteral("arduino");
    if (recognitionHasItem(path, QStringLiteral("requirements.txt")))
        return QStringLiteral("python_server");
    if (recognitionHasItem(path, QStringLiteral("index.html")))
        return QStringLiteral("html_site");
    if (recognitionHasItem(path, QStringLiteral("CMakeLists.txt")))
        return QStringLiteral("cpp_app");
    return QStringLiteral("project");
}

std::optional<QDateTime> modifiedDate(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    const qint64 ms = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

} // namespace ProjectDiscovery
