// Deciding whether a folder is an Xcode project, and which folder below it holds one.
#include "services/xcode/XcodeProjectNavigator.h"

#include "platform/PathText.h"
#include "services/files/FolderListing.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QQueue>
#include <QSet>
#include <algorithm>

namespace XcodeProjectNavigator {

namespace {

// Folders the search never enters: version control, build output, dependencies and the
// generated documentation.
bool isSkippedBySearch(const QString& name)
{
    static const QStringList names{QStringLiteral(".git"),         QStringLiteral("DerivedData"),
                                   QStringLiteral("build"),        QStringLiteral(".build"),
                                   QStringLiteral("node_modules"), QStringLiteral("__pycache__"),
                                   QStringLiteral("Docs"),         QStringLiteral("Pods")};
    // The match is exact and minds case: "build" is skipped, "Build" is not. The search applies it
    // to the entries below the starting folder, not to that folder itself.
    return names.contains(name);
}

} // namespace

bool isXcodeProject(const QString& folder)
{
    if (QFileInfo::exists(PathText::join(folder, QStringLiteral("project.yml"))))
        return true;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                       QDir::Unsorted);
    // One match is enough, so the listing is left unsorted; a folder that cannot be listed gives
    // no entries and so false.
    return std::any_of(entries.cbegin(), entries.cend(),
                       [](const QString& entry) { return entry.endsWith(QLatin1String(".xcodeproj")); });
}

int projectFolderPriority(const QString& name)
{
    // A lower number is searched earlier, and case does not matter: "iOS" gives 1, "Website" gives
    // 10.
    const QString lower = name.toLower();
    if (lower == QLatin1String("app"))
        return 0;
    if (lower == QLatin1String("ios"))
        return 1;
    if (lower == QLatin1String("macos") || lower == QLatin1String("mac"))
        return 2;
    return 10;
}

std::optional<QString> preferredXcodeRoot(const std::optional<QString>& folder)
{
    if (!folder)
        return std::nullopt;
    if (isXcodeProject(*folder))
        return folder;

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // First in, first out, so the children are all tested before any grandchild. With projects in
    // /w/app/x and /w/Zeta, the answer is /w/Zeta, although "app" ranks higher.
    QQueue<std::pair<QString, int>> queue;
    queue.enqueue({*folder, 0});
    QSet<QString> visited;
    while (!queue.isEmpty()) {
        const auto [path, depth] = queue.dequeue();
        if (visited.contains(path))
            continue;
        visited.insert(path);
        // The starting folder, at depth 0, was already tested above.
        if (depth >= 1 && isXcodeProject(path))
            return path;
        // Grandchildren are tested but not opened, which bounds the search.
        if (depth >= 2)
            continue;
        QFileInfoList entries = FolderListing::visibleEntries(path);
        entries.removeIf([](const QFileInfo& entry) { return isSkippedBySearch(entry.fileName()); });
        // Rank decides first and the name, regardless of case, second; entries equal in both keep
        // the order of the listing.
        std::stable_sort(entries.begin(), entries.end(), [&](const QFileInfo& a, const QFileInfo& b) {
            const int rankA = projectFolderPriority(a.fileName());
            const int rankB = projectFolderPriority(b.fileName());
            if (rankA != rankB)
                return rankA < rankB;
            return collator.compare(a.fileName(), b.fileName()) < 0;
        });
        for (const QFileInfo& entry : entries) {
            // Plain files were sorted along with the folders and are left out only here.
            if (entry.isDir())
                queue.enqueue({entry.filePath(), depth + 1});
        }
    }
    return std::nullopt;
}

} // namespace XcodeProjectNavigator
