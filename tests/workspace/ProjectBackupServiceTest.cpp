/*
 * Runs backup creation and restore against real folders below a test home and compares the
 * returned message, the files on disk and the audit entries. With the clock fixed, the stamp in a
 * new backup's name is known in advance. The restore tests lay out stamped backup folders by hand
 * instead of creating them through the service, so they can mix several dates without moving the
 * clock.
 */
#include "foundation/DuziveInstallLayoutFixture.h"

#include "services/foundation/TaskAuditLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/workspace/ProjectBackupService.h"
#include "support/TestClock.h"

namespace {

// Projects in the default install below the test home ("~/DUZIVE/Projects"), backups in
// "~/DUZIVE/Data/backups", the clock at a fixed second.
class ProjectBackupServiceTest : public DuziveInstallLayoutFixture {
protected:
    void SetUp() override
    {
        DuziveInstallLayoutFixture::SetUp();
        // Appears in backup names as 2025-01-31T09-15-00Z, which the expected paths spell out;
        // changing one means changing the other.
        clock.clock().setNow(QDateTime(QDate(2025, 1, 31), QTime(9, 15, 0), Qt::UTC));
    }

    QString projects() const { return inHome(QStringLiteral("DUZIVE/Projects")); }
    QString backups() const { return inHome(QStringLiteral("DUZIVE/Data/backups")); }
    QString project(const QString& name)
    {
        makeFolderWith(projects() + u'/' + name, {QStringLiteral("main.py"), QStringLiteral("src/")});
        // The file carries the project's name, so its content shows which project was copied, or
        // that an existing one was left alone.
        writeFile(projects() + u'/' + name + QStringLiteral("/src/app.py"), "print('" + name.toUtf8() + "')\n");
        return projects() + u'/' + name;
    }
    void backupOf(const QString& entry) { makeFolderWith(backups() + u'/' + entry, {QStringLiteral("main.py")}); }
    // Hidden entries count too, so a leftover with a leading dot would be noticed. A backups
    // folder that does not exist gives an empty list.
    QStringList backupEntries() const { return QDir(backups()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

    TestClock::Scope clock;
};

} // namespace

TEST_F(ProjectBackupServiceTest, aBackupIsAStampedFullCopyAndASecondInTheSameSecondFails)
{
    const QString weather = project(QStringLiteral("Weather"));
    const QString destination = backups() + QStringLiteral("/Weather-2025-01-31T09-15-00Z");
    EXPECT_EQ(ProjectBackupService::createBackup(weather).text, "✅ Backup created: `" + destination + "`");
    EXPECT_EQ(readFile(destination + QStringLiteral("/src/app.py")), "print('Weather')\n");

    // The clock has not moved, so this call arrives at the same destination name and has to fail
    // rather than write over the first copy.
    const QString again = ProjectBackupService::createBackup(weather).text;
    EXPECT_TRUE(again.startsWith("❌ Backup failed: ")) << again.toStdString();
    EXPECT_EQ(backupEntries(), QStringList{QStringLiteral("Weather-2025-01-31T09-15-00Z")}); // no staging left behind

    const QList<TaskAuditLog::Entry> audit = TaskAuditLog::recent(2);
    // Entries come newest first: index 0 is the failed second attempt, index 1 the successful
    // first one.
    ASSERT_EQ(audit.size(), 2);
    EXPECT_EQ(audit[0].action, "backup_create");
    EXPECT_FALSE(audit[0].success);
    EXPECT_TRUE(audit[1].success);
    EXPECT_EQ(audit[1].detail, destination);
}

TEST_F(ProjectBackupServiceTest, refusalsWriteNoBackup)
{
    const QString missing = projects() + QStringLiteral("/Nothing");
    EXPECT_EQ(ProjectBackupService::createBackup(missing).text, "❌ Project not found: " + missing);

    // A folder outside the workspace (here the test home's own settings) is never copied.
    makeFolderWith(inHome(QStringLiteral("private")), {QStringLiteral("id_rsa")});
    const QString outside = inHome(QStringLiteral("private"));
    EXPECT_EQ(ProjectBackupService::createBackup(outside).text, WorkspaceBoundaryGuard::blockWriteMessage(outside));
    EXPECT_TRUE(backupEntries().isEmpty());
    // A refused request leaves no audit entry, unlike a backup that fails on a taken name, which
    // is logged with success false.
    EXPECT_TRUE(TaskAuditLog::recent(5).isEmpty());
}

TEST_F(ProjectBackupServiceTest, aRestoreTakesTheNewestBackupOfExactlyThatName)
{
    backupOf(QStringLiteral("Weather-2025-01-30T08-00-00Z"));
    backupOf(QStringLiteral("Weather-2025-01-31T09-15-00Z"));
    // This and the next backup are stamped later than both Weather ones, so matching by prefix or
    // taking the newest of all would restore the wrong folder.
    backupOf(QStringLiteral("WeatherApp-2025-02-01T10-00-00Z"));
    backupOf(QStringLiteral("my-app-2025-02-01T10-00-00Z"));

    // Any case; "WeatherApp" is another project; restored beside the projects folder.
    const QString target = inHome(QStringLiteral("DUZIVE/Weather"));
    // The target takes its spelling from the backup, so asking for "weather" gives a folder named
    // "Weather".
    EXPECT_EQ(ProjectBackupService::restoreLatestBackup(QStringLiteral("weather"), std::nullopt).text,
              "✅ Restored backup to `" + target + "`");
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/main.py")));
    const QList<TaskAuditLog::Entry> audit = TaskAuditLog::recent(1);
    ASSERT_EQ(audit.size(), 1);
    // Both Weather backups hold the same file, so only the source path in the audit detail proves
    // that the one of 31 January was chosen over 30 January.
    EXPECT_EQ(audit[0].detail, backups() + QStringLiteral("/Weather-2025-01-31T09-15-00Z → ") + target);

    // A hyphen in the project's name stays; a given folder inside the workspace is used.
    EXPECT_EQ(ProjectBackupService::restoreLatestBackup(QStringLiteral("my-app"), projects()).text,
              "✅ Restored backup to `" + projects() + QStringLiteral("/my-app`"));
}

TEST_F(ProjectBackupServiceTest, aRestoreNeverReplacesOrLeavesTheWorkspace)
{
    backupOf(QStringLiteral("Weather-2025-01-31T09-15-00Z"));
    EXPECT_EQ(ProjectBackupService::restoreLatestBackup(QStringLiteral("Rain"), std::nullopt).text, "❌ No backup found for Rain");
    // An empty name matches nothing, even though a backup is there.
    EXPECT_EQ(ProjectBackupService::restoreLatestBackup(QString(), std::nullopt).text, "❌ No backup found for ");

    const QString existing = project(QStringLiteral("Weather"));
    EXPECT_EQ(ProjectBackupService::restoreLatestBackup(QStringLiteral("Weather"), projects()).text,
              "❌ Target exists — delete or rename first: " + existing);
    // The backup holds only main.py, so this file with its old content shows the project was not
    // swapped for the backup.
    EXPECT_EQ(readFile(existing + QStringLiteral("/src/app.py")), "print('Weather')\n");

    const QString outside = inHome(QStringLiteral("elsewhere"));
    // The message names the final target, the given folder plus the project name, not just the
    // folder.
    EXPECT_EQ(ProjectBackupService::restoreLatestBackup(QStringLiteral("Weather"), outside).text,
              WorkspaceBoundaryGuard::blockWriteMessage(outside + QStringLiteral("/Weather")));
    // The refusal comes before the target's parent folder is made.
    EXPECT_FALSE(QFileInfo::exists(outside));
}
