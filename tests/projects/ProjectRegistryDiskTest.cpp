#include "projects/ProjectRegistryTestFixture.h"
#include "support/ScriptedDialogs.h"

#include <QFile>
#include <QFileInfo>

namespace {

class ProjectRegistryDiskTest : public ProjectRegistryTestBase {
protected:
    ScriptedDialogs::Scope dialogs;
};

TEST_F(ProjectRegistryDiskTest, ConfirmedDeleteRemovesFolderRecordsSubProjectAndExclusion)
{
    const QString doomed = folder("Ledger");
    const QString kept = folder("Notes");
    // A record of the same folder written with another letter case goes too.
    registry->setProjects({project("Ledger", doomed), project("Notes", kept), project("ledger", doomed.toUpper())});
    subProjects->setSubProjects({{"Ledger", doomed, "apple_app", unix(1)}});
    ProjectDiscovery::excludeFromScan(doomed);
    dialogs->answerQuestion(true);

    EXPECT_EQ(registry->deleteFromDisk(doomed, false).text, QStringLiteral("Deleted ") + doomed);

    EXPECT_FALSE(QFileInfo::exists(doomed));
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_EQ(registry->projects(), (QList<ScaffoldedProject>{project("Notes", kept)}));
    EXPECT_EQ(ProjectRegistry(nullptr, subProjects.get()).projects(), registry->projects());
    EXPECT_TRUE(subProjects->subProjects().isEmpty());
    EXPECT_TRUE(ProjectRegistry::excludedPaths.value().isEmpty());
    const auto asked = dialogs->asked(ScriptedDialogs::Kind::Question);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().message.contains(doomed)) << asked.first().message.toStdString();
}

TEST_F(ProjectRegistryDiskTest, DeclinedOrFailedDeleteChangesNothing)
{
    const QString ledger = folder("Ledger");
    const QString missing = PathText::join(projectsRoot, "Gone");
    const QList<ScaffoldedProject> records{project("Ledger", ledger), project("Gone", missing)};
    registry->setProjects(records);

    dialogs->answerQuestion(false);
    EXPECT_EQ(registry->deleteFromDisk(ledger, false).text, QStringLiteral("❌ Safety gate: delete cancelled"));
    EXPECT_TRUE(QFileInfo::exists(ledger + "/README.md"));

    dialogs->answerQuestion(true);
    EXPECT_EQ(registry->deleteFromDisk(missing, false).text, QStringLiteral("Error: no such file or folder: ") + missing);

    EXPECT_EQ(registry->projects(), records);
}

TEST_F(ProjectRegistryDiskTest, ProtectedFoldersAreRefusedWithoutAsking)
{
    folder("Ledger");
    const QString desktop = folder("Ledger", 1'700'000'000, "a.txt", home() + "/Desktop");

    // The Projects folder itself, a folder holding it, a personal folder and a system one.
    for (const QString& path : {projectsRoot, PathText::parent(projectsRoot), desktop, QStringLiteral("/etc"),
                                QString()}) {
        const QString answer = registry->deleteFromDisk(path, true).text;
        EXPECT_TRUE(answer.startsWith(QStringLiteral("❌ Safety gate: "))) << path.toStdString() << " "
                                                                            << answer.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(projectsRoot + "/Ledger/README.md"));
    EXPECT_TRUE(QFileInfo::exists(desktop + "/a.txt"));
    EXPECT_TRUE(dialogs->asked().isEmpty());
}

TEST_F(ProjectRegistryDiskTest, LinkedProjectIsDeletedAsALink)
{
    const QString target = folder("Target", 1'700'000'000, "keep.txt", DuziveInstallLayout::cloudTempRoot());
    const QString link = PathText::join(projectsRoot, "Linked");
    ASSERT_TRUE(QFile::link(target, link));
    registry->setProjects({project("Linked", link)});

    EXPECT_EQ(registry->deleteFromDisk(link, true).text, QStringLiteral("Deleted ") + link);

    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target + "/keep.txt"));
    EXPECT_TRUE(registry->projects().isEmpty());
}

TEST_F(ProjectRegistryDiskTest, DeleteAllNeedsConfirmationAndSomethingToDelete)
{
    const QString ledger = folder("Ledger");
    const ToolResult nothing = registry->deleteAllFromDisk(true);
    EXPECT_TRUE(nothing.ok);
    EXPECT_EQ(nothing.text, QStringLiteral("No projects to delete."));
    registry->setProjects({project("Ledger", ledger)});
    const ToolResult unconfirmed = registry->deleteAllFromDisk(false);
    EXPECT_FALSE(unconfirmed.ok);
    EXPECT_EQ(unconfirmed.text, QStringLiteral("❌ Confirm delete all projects from disk first."));
    EXPECT_TRUE(QFileInfo::exists(ledger));
    EXPECT_EQ(registry->projects().size(), 1);
}

TEST_F(ProjectRegistryDiskTest, DeleteAllTakesRecordsAndSubProjectsWithoutAsking)
{
    const QString ledger = folder("Ledger");
    const QString synth = folder("Synth");
    registry->setProjects({project("Ledger", ledger)});
    subProjects->setSubProjects({{"Synth", synth, "python_server", unix(1)}});

    const ToolResult deleted = registry->deleteAllFromDisk(true);
    EXPECT_TRUE(deleted.ok);
    EXPECT_EQ(deleted.text, QStringLiteral("Deleted 2 project(s) from disk."));
    EXPECT_FALSE(QFileInfo::exists(ledger));
    EXPECT_FALSE(QFileInfo::exists(synth));
    EXPECT_TRUE(dialogs->asked().isEmpty());
}

TEST_F(ProjectRegistryDiskTest, DeleteAllClearsListAndExclusionsAfterAFailure)
{
    // The inner project is gone with the outer one by its turn, so its removal fails.
    const QString outer = folder("Outer", 1'700'000'000);
    const QString inner = folder("Inner", 1'600'000'000, "README.md", outer);
    const QString excluded = folder("Hidden");
    registry->setProjects({project("Outer", outer, 1'700'000'000), project("Inner", inner, 1'600'000'000),
                           project("Hidden", excluded)});
    ProjectDiscovery::excludeFromScan(excluded);

    const ToolResult deleted = registry->deleteAllFromDisk(true);
    EXPECT_FALSE(deleted.ok);
    EXPECT_EQ(deleted.text, QStringLiteral("Deleted with errors:\nInner: Error: no such file or folder: ") + inner);

    EXPECT_TRUE(registry->projects().isEmpty());
    EXPECT_EQ(ProjectRegistry::storedList.value(), QByteArray("[]"));
    EXPECT_FALSE(ProjectRegistry::excludedPaths.stored().has_value());
    EXPECT_TRUE(QFileInfo::exists(excluded)); // excluded folders are not shown, so not deleted
}

TEST_F(ProjectRegistryDiskTest, RemoveFromListForgetsAndExcludesEvenAnUnknownPath)
{
    const QString ledger = folder("Ledger");
    const QString unknown = PathText::join(projectsRoot, "Never");
    registry->setProjects({project("Ledger", ledger), project("LEDGER", ledger.toUpper())});
    subProjects->setSubProjects({{"Ledger", ledger, "apple_app", unix(1)}});

    registry->removeFromList(ledger);
    EXPECT_TRUE(registry->projects().isEmpty());
    EXPECT_TRUE(subProjects->subProjects().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(ledger));

    ProjectRegistry::storedList.remove();
    registry->removeFromList(unknown);
    EXPECT_EQ(ProjectRegistry::storedList.value(), QByteArray("[]"));
    EXPECT_EQ(ProjectRegistry::excludedPaths.value(), (QStringList{ledger.toLower(), unknown.toLower()}));
}

TEST_F(ProjectRegistryDiskTest, RecordPutsTheFolderFirstAndKeepsEighty)
{
    const QString ledger = folder("Ledger");
    ProjectDiscovery::excludeFromScan(ledger);
    QList<ScaffoldedProject> many;
    for (int i = 0; i < 80; ++i)
        many.append(project(QStringLiteral("P%1").arg(i), QStringLiteral("/p/P%1").arg(i)));
    many.insert(3, project("Old", ledger));
    // Another letter case of the same folder is not the same path: it stays.
    many.insert(5, project("Older", ledger.toUpper()));
    registry->setProjects(many);

    registry->record(QStringLiteral("Ledger"), ledger, QStringLiteral("python_server"), true);

    ASSERT_EQ(registry->projects().size(), 80);
    const ScaffoldedProject first = registry->projects().first();
    EXPECT_EQ(first, (ScaffoldedProject{"Ledger", ledger, "python_server", clock.clock().now()}));
    EXPECT_EQ(names(registry->projects()).count("Old"), 0);
    EXPECT_EQ(names(registry->projects()).count("Older"), 1);
    EXPECT_EQ(registry->projects().last().name, QStringLiteral("P77")); // the oldest fell off
    EXPECT_TRUE(ProjectRegistry::excludedPaths.value().isEmpty());
    EXPECT_EQ(ProjectRegistry(nullptr, subProjects.get()).projects(), registry->projects());
}

TEST_F(ProjectRegistryDiskTest, RecordIgnoresFoldersItMayNotList)
{
    const QString ledger = folder("Ledger");
    const QString desktop = folder("Ledger", 1'700'000'000, "a.txt", home() + "/Desktop");

    registry->record("Gone", PathText::join(projectsRoot, "Gone"), "x", true);
    registry->record("Desk", desktop, "x", true);
    registry->record("Etc", "/etc", "x", true);
    // Without force, a paused discovery (the default, the setting absent) records nothing.
    registry->record("Ledger", ledger, "x", false);
    EXPECT_TRUE(registry->projects().isEmpty());

    resumeDiscovery();
    registry->record("Ledger", ledger, "x", false);
    EXPECT_EQ(names(registry->projects()), QStringList{"Ledger"});
}

} // namespace
