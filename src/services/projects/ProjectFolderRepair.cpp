#include "services/projects/ProjectFolderRepair.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "platform/Utf8File.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/projects/ProjectRegistry.h"
#include "services/projects/SubProjectStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <linux/fs.h>

namespace ProjectFolderRepair {

namespace {

constexpr int kRepairKeyMaxLength = 28;

struct RepairBrokenFolder {
    QString path;
    QString name;
    int score = 0;
    bool isLink = false;
};

QStringList repairListing(const QString& folder, bool* ok = nullptr)
{
    const QDir dir(folder);
    if (ok)
        *ok = dir.exists() && dir.isReadable();
    return dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// How complete a folder is: documentation and a project file weigh most, then every
// entry it holds.
int repairFolderScore(const QString& path)
{
    const QDir dir(path);
    int score = 0;
    if (dir.exists(QStringLiteral("Docs")))
        score += 10;
    if (dir.exists(QStringLiteral("project.yml")))
        score += 5;
    return score + int(repairListing(path).size());
}

// The name a broken folder should have had: the sample project it stands for, else its
// own letters and digits, short enough to be a folder name.
QString repairGroupKey(const QString& folderName)
{
    if (const std::optional<QString> semantic = ProjectNameSanitizer::inferSemanticName(folderName))
        return *semantic;
    QString key;
    for (const QChar c : folderName) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
            key.append(c);
    }
    if (key.size() > kRepairKeyMaxLength)
        key.truncate(kRepairKeyMaxLength);
    return key.isEmpty() ? QStringLiteral("MyApp") : key;
}

// A member reached through a link that leads out of the projects root is not ours to
// rename or delete.
bool repairLiesInsideRoot(const QString& path, const QString& canonicalRoot)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    return !real.isEmpty() && !canonicalRoot.isEmpty() && real.startsWith(canonicalRoot + QLatin1Char('/'));
}

// Moves without ever replacing what is at the destination (rename(2) would silently
// replace an empty folder there). Nothing on success, else the system's description.
std::optional<QString> repairMoveNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return std::nullopt;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS)
        return QString::fromLocal8Bit(std::strerror(error));
    // A file system without the no-replace flag: test first. Only a change of the disk
    // between the test and the move could still lose something, and the new name was
    // chosen free a moment ago.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return QString::fromLocal8Bit(std::strerror(EEXIST));
    if (::rename(source.constData(), target.constData()) == 0)
        return std::nullopt;
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Replaces every oldName and the bundle identifier built from it.
void repairPatchProjectYml(const QString& folder, const QString& oldName, const QString& newName)
{
    const QString file = PathText::join(folder, QStringLiteral("project.yml"));
    std::optional<QString> text = Utf8File::read(file);
    if (!text)
        return;
    text->replace(oldName, newName);
    text->replace(QStringLiteral("com.vodozev.") + oldName.toLower(), QStringLiteral("com.vodozev.") + newName.toLower());
    if (const std::optional<QString> failure = Utf8File::writeAtomically(file, *text))
        StudioLog::info(QStringLiteral("[ProjectFolderRepair] project.yml not patched: ") + *failure);
}

// Gives the app entry file the new name with the name replaced inside; the old file goes
// only once the new one is written. Of several entry files, the one named after the old
// name (else the first) is renamed and the others are patched where they are, so that no
// file overwrites another.
void repairRenameAppSources(const QString& folder, const QString& oldName, const QString& newName)
{
    const QString sources = PathText::join(folder, QStringLiteral("Sources"));
    bool listed = false;
    const QStringList entries = repairListing(sources, &listed);
    if (!listed)
        return;
    QStringList appFiles;
    for (const QString& entry : entries) {
        if (entry.endsWith(QLatin1String("App.swift")) && QFileInfo(PathText::join(sources, entry)).isFile())
            appFiles.append(entry);
    }
    const QString target = newName + QStringLiteral("App.swift");
    QString renamed;
    if (!appFiles.isEmpty()) {
        const QString preferred = oldName + QStringLiteral("App.swift");
        renamed = appFiles.contains(preferred) ? preferred : appFiles.first();
        // Another entry file already holds the new name: it is patched, never replaced.
        if (renamed != target && appFiles.contains(target))
            renamed.clear();
    }
    for (const QString& entry : std::as_const(appFiles)) {
        const QString path = PathText::join(sources, entry);
        std::optional<QString> text = Utf8File::read(path);
        if (!text)
            continue;
        text->replace(oldName, newName);
        const QString destination = entry == renamed ? PathText::join(sources, target) : path;
        const std::optional<QString> failure = Utf8File::writeAtomically(destination, *text);
        if (!failure && destination != path)
            QFile::remove(path);
    }
    const QString contentView = PathText::join(sources, QStringLiteral("ContentView.swift"));
    std::optional<QString> text = Utf8File::read(contentView);
    if (!text)
        return;
    text->replace(oldName, newName);
    Utf8File::writeAtomically(contentView, *text);
}

// The folder-renamed line, the rename-failed line, or none when the name is unchanged.
std::optional<QString> repairRenameFolder(const QString& oldPath, const QString& oldName, const QString& newName,
                                          bool* renamed)
{
    *renamed = false;
    const QString newPath = PathText::join(QFileInfo(oldPath).path(), newName);
    if (newPath == oldPath)
        return std::nullopt;
    if (const std::optional<QString> failure = repairMoveNoReplace(oldPath, newPath))
        return QStringLiteral("❌ Could not rename ") + Text::prefix(oldName, 20) + QStringLiteral("…: ") + *failure;
    *renamed = true;
    repairPatchProjectYml(newPath, oldName, newName);
    repairRenameAppSources(newPath, oldName, newName);
    return QStringLiteral("✅ Renamed project `") + Text::prefix(oldName, 24) + QStringLiteral("…` → **") + newName
        + QStringLiteral("**");
}

// Removes the folder with everything in it; a link is removed itself, never what it
// points at. Nothing on success, else the system's description.
std::optional<QString> repairRemoveFolder(const QString& path)
{
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    if (!error)
        return std::nullopt;
    return QString::fromLocal8Bit(error.message().c_str());
}

} // namespace

QStringList repairBrokenFolders(const QString& projectsRoot)
{
    return repairBrokenFolders(projectsRoot, ProjectRegistry::shared(), SubProjectStore::shared());
}

QStringList repairBrokenFolders(const QString& projectsRoot, ProjectRegistry& registry, SubProjectStore& subProjects)
{
    bool listed = false;
    const QStringList entries = repairListing(projectsRoot, &listed);
    if (!listed)
        return {};
    const QString canonicalRoot = QFileInfo(projectsRoot).canonicalFilePath();

    QList<RepairBrokenFolder> broken;
    for (const QString& entry : entries) {
        if (entry.startsWith(QLatin1Char('.')) || !ProjectNameSanitizer::isBrokenFolderName(entry))
            continue;
        const QString path = PathText::join(projectsRoot, entry);
        if (!QFileInfo(path).isDir())
            continue;
        if (!repairLiesInsideRoot(path, canonicalRoot)) {
            StudioLog::info(QStringLiteral("[ProjectFolderRepair] left alone, leads outside the projects root: ") + path);
            continue;
        }
        broken.append({path, entry, repairFolderScore(path), QFileInfo(path).isSymLink()});
    }
    if (broken.isEmpty() || repairDone.value())
        return {};

    // Groups in the order their first member was listed.
    QStringList keys;
    QHash<QString, QList<RepairBrokenFolder>> groups;
    for (const RepairBrokenFolder& folder : std::as_const(broken)) {
        const QString key = repairGroupKey(folder.name);
        if (!groups.contains(key))
            keys.append(key);
        groups[key].append(folder);
    }

    QStringList report;
    for (const QString& key : std::as_const(keys)) {
        QList<RepairBrokenFolder> members = groups.value(key);
        // A link is never kept over a real folder: it may point at a member that is
        // about to be removed.
        std::stable_sort(members.begin(), members.end(), [](const RepairBrokenFolder& a, const RepairBrokenFolder& b) {
            if (a.isLink != b.isLink)
                return !a.isLink;
            return a.score > b.score;
        });
        QSet<QString> memberNames;
        for (const RepairBrokenFolder& member : std::as_const(members))
            memberNames.insert(member.name);
        const QString newName = ProjectNameSanitizer::uniqueFolderName(key, projectsRoot, memberNames);

        const RepairBrokenFolder& keeper = members.first();
        bool renamed = false;
        if (const std::optional<QString> line = repairRenameFolder(keeper.path, keeper.name, newName, &renamed))
            report.append(*line);
        if (renamed) {
            const QString p = WorkspaceBoundaryGuard::normalizeWorkspacePath(PathText::join(projectsRoot, newName));
            registry.removeFromList(keeper.path);
            subProjects.record(newName, p, QStringLiteral("apple_app"));
            registry.record(newName, p, QStringLiteral("apple_app"), true);
        }

        for (qsizetype i = 1; i < members.size(); ++i) {
            const RepairBrokenFolder& duplicate = members.at(i);
            if (const std::optional<QString> failure = repairRemoveFolder(duplicate.path))
                report.append(QStringLiteral("❌ Could not remove duplicate: ") + *failure);
            else
                report.append(QStringLiteral("🗑 Removed duplicate broken folder `") + Text::prefix(duplicate.name, 24)
                              + QStringLiteral("…`"));
            registry.removeFromList(duplicate.path);
        }
    }

    if (!report.isEmpty())
        repairDone.set(true);
    return report;
}

} // namespace ProjectFolderRepair
