#include "support/ScriptedDialogs.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include "platform/PathText.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/projects/ProjectRegistry.h"

#include <QDir>
#include <QFileInfo>

namespace {

class ProjectRegistryDiskTest : public TestHomeFixture {
protected:
    ProjectRegistryDiskTest() { DuziveInstallLayout::resetForTesting(); }
    ~ProjectRegistryDiskTest() override { DuziveInstallLayout::resetForTesting(); }

    static QString makeFolder(const QString& name)
    {
        const QString folder = PathText::join(DuziveInstallLayout::projectsRoot(), name);
        EXPECT_TRUE(writeTestFile(folder + QStringLiteral("/README.md"), "notes"));
        return folder;
    }
    static ScaffoldedProject project(const QString& name, const QString& path)
    {
        return {name, path, QStringLiteral("apple_app"), QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC)};
    }

    TestClock::Scope clockScope;
    ScriptedDialogs::Scope dialogs;
    ProjectRegistry registry;
};

TEST_F(ProjectRegistryDiskTest, ConfirmedDeleteRemovesFolderRecordAndExclusion)
{
    const QString doomed = makeFolder(QStringLiteral("Ledger"));
    const QString kept = makeFolder(QStringLiteral("Notes"));
    // A record of the same folder written with another letter case goes too.
    registry.setProjects({project("Ledger", doomed), project("Notes", kept), project("ledger", doomed.toUpper())});
    ProjectRegistry::excludedPaths.set({doomed.toLower()});
    dialogs->answerQuestion(true);

    EXPECT_EQ(registry.deleteFromDisk(doomed, false), QStringLiteral("Deleted ") + doomed);

    EXPECT_FALSE(QFileInfo::exists(doomed));
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_EQ(registry.projects(), (QList<ScaffoldedProject>{project("Notes", kept)}));
    ProjectRegistry reloaded;
    EXPECT_EQ(reloaded.projects(), registry.projects());
    EXPECT_TRUE(ProjectRegistry::excludedPaths.value().isEmpty());
    // The user was asked, and the question names the folder.
    const auto asked = dialogs->asked(ScriptedDialogs::Kind::Question);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().message.contains(doomed)) << asked.first().message.toStdString();
}

TEST_F(ProjectRegistryDiskTest, DeclinedOrFailedDeleteChangesNothing)
{
    const QString folder = makeFolder(QStringLiteral("Ledger"));
    const QString missing = PathText::join(DuziveInstallLayout::projectsRoot(), QStringLiteral("Gone"));
    const QList<ScaffoldedProject> records{project("Ledger", folder), project("Gone", missing)};
    registry.setProjects(records);

    dialogs->answerQuestion(false);
    EXPECT_EQ(registry.deleteFromDisk(folder, false), QStringLiteral("❌ Safety gate: delete cancelled"));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/README.md")));

    dialogs->answerQuestion(true);
    const QString failed = registry.deleteFromDisk(missing, false);
    EXPECT_TRUE(failed.startsWith(QStringLiteral("❌ Error: "))) << failed.toStdString();

    EXPECT_EQ(registry.projects(), records);
}

TEST_F(ProjectRegistryDiskTest, ProtectedFoldersAreRefusedWithoutAsking)
{
    const QString projectsRoot = DuziveInstallLayout::projectsRoot();
    makeFolder(QStringLiteral("Ledger"));
    const QString desktop = testHome.path(QStringLiteral("home/Desktop/Ledger"));
    ASSERT_TRUE(writeTestFile(desktop + QStringLiteral("/a.txt"), "x"));

    // The Projects folder itself, a folder holding it, a personal folder and a system one.
    for (const QString& path : {projectsRoot, PathText::parent(projectsRoot), desktop, QStringLiteral("/etc"),
                                QString()}) {
        const QString answer = registry.deleteFromDisk(path, true);
        EXPECT_TRUE(answer.startsWith(QStringLiteral("❌ Safety gate: "))) << path.toStdString() << " "
                                                                            << answer.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(projectsRoot + QStringLiteral("/Ledger/README.md")));
    EXPECT_TRUE(QFileInfo::exists(desktop + QStringLiteral("/a.txt")));
    EXPECT_TRUE(dialogs->asked().isEmpty());
}

TEST_F(ProjectRegistryDiskTest, RecordPutsTheFolderFirstAndKeepsEighty)
{
    const QString folder = makeFolder(QStringLiteral("Ledger"));
    ProjectRegistry::excludedPaths.set({folder.toLower()});
    QList<ScaffoldedProject> many;
    for (int i = 0; i < 80; ++i)
        many.append(project(QStringLiteral("P%1").arg(i), QStringLiteral("/p/P%1").arg(i)));
    many.insert(3, project("Old", folder));
    registry.setProjects(many);

    registry.record(QStringLiteral("Ledger"), folder, QStringLiteral("python_server"), true);

    ASSERT_EQ(registry.projects().size(), 80);
    const ScaffoldedProject first = registry.projects().first();
    EXPECT_EQ(first.name, QStringLiteral("Ledger"));
    EXPECT_EQ(first.path, folder);
    EXPECT_EQ(first.type, QStringLiteral("python_server"));
    EXPECT_EQ(first.createdAt, clockScope.clock().now());
    EXPECT_EQ(registry.projects().count(first), 1);
    EXPECT_EQ(registry.projects().last().name, QStringLiteral("P78")); // the oldest fell off
    EXPECT_TRUE(ProjectRegistry::excludedPaths.value().isEmpty());
}

TEST_F(ProjectRegistryDiskTest, RecordIgnoresFoldersItMayNotList)
{
    const QString folder = makeFolder(QStringLiteral("Ledger"));
    const QString desktop = testHome.path(QStringLiteral("home/Desktop/Ledger"));
    ASSERT_TRUE(writeTestFile(desktop + QStringLiteral("/a.txt"), "x"));

    registry.record(QStringLiteral("Gone"), PathText::join(DuziveInstallLayout::projectsRoot(), "Gone"), "x", true);
    registry.record(QStringLiteral("Desk"), desktop, QStringLiteral("x"), true);
    registry.record(QStringLiteral("Etc"), QStringLiteral("/etc"), QStringLiteral("x"), true);
    // Without force, a paused discovery (the default) records nothing either.
    registry.record(QStringLiteral("Ledger"), folder, QStringLiteral("x"), false);
    EXPECT_TRUE(registry.projects().isEmpty());
}

} // namespace
