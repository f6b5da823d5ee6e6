/*
 * Copies a project into the backups folder under a time-stamped name, and copies the newest such
 * backup out again. Both directions check their paths first and then go through the same staged
 * copy, which puts the result under its final name only once it is complete. The name is the only
 * record of a backup's project and time: createBackup composes it, latestBackupOf matches it and
 * restoreLatestBackup cuts the stamp off again, so a change to its form has to be made in all
 * three.
 */
#include "services/workspace/ProjectBackupService.h"

#include "platform/Clock.h"
#include "platform/PathText.h"
#include "services/files/FileOperations.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/RunningBundle.h"
#include "services/foundation/TaskAuditLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>

namespace ProjectBackupService {

namespace {

// "YYYY-MM-DDTHH-MM-SSZ": the copy's time in UTC with the colons a file name can't hold
// on every system replaced.
constexpr qsizetype kStampLength = 20;

// The result must stay exactly `kStampLength` characters long and in the form latestBackupOf
// matches. It counts whole seconds, so a second backup of the same project within one second gets
// a name already taken, and copyStaged refuses it.
QString timeStamp()
{
    return Clock::shared().now().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH-mm-ssZ"));
}

// Copies `source` to `destination` by way of a hidden staging copy beside it, so that a
// failed or stopped copy leaves nothing under the destination's name. An existing
// destination is never replaced.
bool copyStaged(const QString& source, const QString& destination, const CancelToken* cancel, QString* error)
{
    // `error` must point to a string: every path that returns false has written its message there.
    if (FileOperations::itemExists(destination)) {
        *error = QStringLiteral("\"%1\" couldn't be copied because an item with the same name already exists.")
                     .arg(PathText::lastComponent(destination));
        return false;
    }
    // Staging in the destination's own folder lets the last step be a plain rename, with no second
    // copy of the data.
    const QString staged = FileOperations::stagingPathBeside(destination, "copying");
    const QFileInfo info(source);
    bool copied = false;
    if (info.isDir() && !info.isSymLink()) {
        const tl::expected<void, QString> folder = RunningBundle::copyFolder(source, staged, cancel);
        copied = folder.has_value();
        if (!folder)
            *error = folder.error();
    } else {
        // QFile::copy does not create folders, so the parent has to exist first.
        QDir().mkpath(PathText::parent(staged));
        QFile file(source);
        copied = file.copy(staged);
        if (!copied)
            *error = file.errorString();
    }
    // A long copy leaves time for something else to take the name, and on POSIX systems rename
    // would silently replace an existing file or empty folder. Hence this second look just before
    // it.
    if (copied && FileOperations::itemExists(destination)) {
        *error = QStringLiteral("\"%1\" appeared while it was being copied.").arg(PathText::lastComponent(destination));
        copied = false;
    }
    if (copied && std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(destination).constData()) != 0) {
        *error = QStringLiteral("\"%1\" couldn't be put in place.").arg(PathText::lastComponent(destination));
        copied = false;
    }
    // Reached by every failure after the first check, also when nothing was staged yet; the
    // message in `error` is already set, so the outcome of the removal is ignored.
    if (!copied)
        (void)FileOperations::removeItemAt(staged);
    return copied;
}

// The newest backup of `projectName`: entries named exactly the name (any case), a
// hyphen and a stamp, so that "Weather" never picks a backup of "WeatherApp".
std::optional<QString> latestBackupOf(const QStringList& entries, const QString& projectName)
{
    if (projectName.isEmpty())
        return std::nullopt;
    // The name is escaped so that its punctuation is taken literally ("App.v1" does not match
    // "AppXv1"), and the pattern is anchored so that "Weather" does not match
    // "My-Weather-2025-01-31T09-15-00Z".
    const QRegularExpression backupName(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(projectName)
                                            + QStringLiteral("-\\d{4}-\\d{2}-\\d{2}T\\d{2}-\\d{2}-\\d{2}Z")),
        QRegularExpression::CaseInsensitiveOption);
    std::optional<QString> latest;
    for (const QString& entry : entries) {
        // The stamp has fixed-width fields with the largest unit first, so for names spelled alike
        // text order is time order: "Weather-2025-02-01T00-00-00Z" sorts after
        // "Weather-2025-01-31T23-59-59Z".
        if (backupName.match(entry).hasMatch() && (!latest || entry > *latest))
            latest = entry;
    }
    return latest;
}

} // namespace

QString backupsRoot()
{
    const QString root = PathText::join(DuziveInstallLayout::dataRoot(), QStringLiteral("backups"));
    QDir().mkpath(root);
    return root;
}

ToolResult createBackup(const QString& projectPath, const CancelToken* cancel)
{
    // The checks, the backup's name and the copy all use this one normalised path, so the guard
    // judges the very path that is copied.
    const QString source = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectPath);
    if (!FileOperations::itemExists(source))
        return ToolResult::failure(QStringLiteral("❌ Project not found: ") + source);
    if (WorkspaceBoundaryGuard::isOutsideWorkspace(source))
        return ToolResult::failure(WorkspaceBoundaryGuard::blockWriteMessage(source));
    const QString destination =
        PathText::join(backupsRoot(), PathText::lastComponent(source) + QLatin1Char('-') + timeStamp());
    QString error;
    if (!copyStaged(source, destination, cancel, &error)) {
        TaskAuditLog::record(QStringLiteral("backup_create"), error, source, false);
        return ToolResult::failure(QStringLiteral("❌ Backup failed: ") + error);
    }
    TaskAuditLog::record(QStringLiteral("backup_create"), destination, source, true);
    return ToolResult::success(QStringLiteral("✅ Backup created: `") + destination + QLatin1Char('`'));
}

ToolResult restoreLatestBackup(const QString& projectName, const std::optional<QString>& targetRoot,
                            const CancelToken* cancel)
{
    const QString root = backupsRoot();
    const QDir folder(root);
    if (!folder.exists() || !folder.isReadable())
        return ToolResult::failure(QStringLiteral("❌ No backups folder"));
    // Hidden entries are listed too, because the backup of a project whose name starts with a dot
    // is itself hidden on Unix systems.
    const std::optional<QString> latest =
        latestBackupOf(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                       projectName);
    if (!latest)
        return ToolResult::failure(QStringLiteral("❌ No backup found for ") + projectName);

    const bool given = targetRoot && !targetRoot->isEmpty();
    // Without a folder from the caller the copy goes beside the projects folder, where a
    // restored project can't be mistaken for the live one.
    const QString base = given ? WorkspaceBoundaryGuard::normalizeWorkspacePath(*targetRoot)
                               : PathText::parent(DuziveInstallLayout::projectsRoot());
    // Takes off the hyphen and the stamp, 21 characters: "Weather-2025-01-31T09-15-00Z" has 28 and
    // leaves "Weather". The letter case is that of the backup, not that of the request.
    const QString restoredName = latest->chopped(kStampLength + 1);
    const QString target = PathText::join(base, restoredName);
    // The guard is asked only about a folder the caller chose, and about the final target rather
    // than its parent.
    if (given && WorkspaceBoundaryGuard::isOutsideWorkspace(target))
        return ToolResult::failure(WorkspaceBoundaryGuard::blockWriteMessage(target));
    // copyStaged would refuse an existing target as well; asking here gives the user a message
    // that says what to do.
    if (FileOperations::itemExists(target))
        return ToolResult::failure(QStringLiteral("❌ Target exists — delete or rename first: ") + target);

    const QString source = PathText::join(root, *latest);
    QString error;
    if (!copyStaged(source, target, cancel, &error))
        return ToolResult::failure(QStringLiteral("❌ Restore failed: ") + error);
    TaskAuditLog::record(QStringLiteral("backup_restore"), source + QStringLiteral(" → ") + target, target, true);
    return ToolResult::success(QStringLiteral("✅ Restored backup to `") + target + QLatin1Char('`'));
}

} // namespace ProjectBackupService
