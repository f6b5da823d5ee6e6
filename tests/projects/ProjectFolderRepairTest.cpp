#include "projects/ProjectRegistryTestFixture.h"

#include "services/projects/ProjectFolderRepair.h"

#include <QDir>

namespace {

class ProjectFolderRepairTest : public ProjectRegistryTestBase {
protected:
    QStringList repair() { return ProjectFolderRepair::repairBrokenFolders(projectsRoot, *registry, *subProjects); }

    // A folder under the projects root holding `entries` ("x/" is a folder).
    QString broken(const QString& name, const QStringList& entries = {})
    {
        const QString path = projectsRoot + "/" + name;
        makeFolderWith(path, entries);
        return path;
    }

    QStringList listing() const
    {
        return QDir(projectsRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    }
};

TEST_F(ProjectFolderRepairTest, NothingBrokenLeavesTheFlagUnsetAndASetFlagLeavesEverything)
{
    broken("Orbit", {"project.yml"});
    EXPECT_EQ(repair(), QStringList());
    EXPECT_FALSE(ProjectFolderRepair::repairDone.stored().has_value());

    broken("HelpInXcodeMakeItHappen");
    ProjectFolderRepair::repairDone.set(true);
    EXPECT_EQ(repair(), QStringList());
    EXPECT_EQ(listing(), QStringList({"HelpInXcodeMakeItHappen", "Orbit"}));

    // A root that cannot be listed reports nothing.
    ProjectFolderRepair::repairDone.set(false);
    EXPECT_EQ(ProjectFolderRepair::repairBrokenFolders(projectsRoot + "/Missing", *registry, *subProjects),
              QStringList());
}

TEST_F(ProjectFolderRepairTest, TheMostCompleteFolderOfAGroupIsRenamedAndTheOthersRemoved)
{
    broken("RovevovovareRurEvirori", {"README.md"}); // a proper name in the way
    const QString keeper = broken("WebBrowserThenBuildIt", {"Docs/", "project.yml"});
    const QString duplicate = broken("MyWebBrowserApp", {"a", "b", "c"});
    registry->record("WebBrowserThenBuildIt", keeper, "apple_app", true);
    registry->record("MyWebBrowserApp", duplicate, "apple_app", true);

    const QStringList report = repair();
    EXPECT_EQ(report, QStringList({"✅ Renamed project `WebBrowserThenBuildIt…` → **RovevovovareRurEvirori2**",
                                   "🗑 Removed duplicate broken folder `MyWebBrowserApp…`"}));
    EXPECT_EQ(listing(), QStringList({"RovevovovareRurEvirori", "RovevovovareRurEvirori2"}));
    EXPECT_TRUE(QFileInfo::exists(projectsRoot + "/RovevovovareRurEvirori2/Docs"));
    EXPECT_EQ(ProjectFolderRepair::repairDone.value(), true);

    // Both lists know the new folder and have forgotten the old ones.
    const QString renamed = projectsRoot + "/RovevovovareRurEvirori2";
    ASSERT_TRUE(subProjects->activeSubProject());
    EXPECT_EQ(subProjects->activeSubProject()->path, renamed);
    EXPECT_EQ(subProjects->activeSubProject()->type, "apple_app");
    EXPECT_EQ(names(registry->projects()), QStringList{"RovevovovareRurEvirori2"});
    EXPECT_EQ(registry->projects().first().path, renamed);
    EXPECT_TRUE(ProjectRegistry::excludedPaths.value().contains(duplicate.toLower()));
    EXPECT_TRUE(ProjectRegistry::excludedPaths.value().contains(keeper.toLower()));

    // Done once: new broken folders wait.
    broken("HelpInXcodeMakeItHappen");
    EXPECT_EQ(repair(), QStringList());
    EXPECT_TRUE(QFileInfo::exists(projectsRoot + "/HelpInXcodeMakeItHappen"));
}

TEST_F(ProjectFolderRepairTest, NewNamesComeFromTheGroupKeyAndExcludeTheMembersOwnNames)
{
    // Equal scores keep the listing order; the first listed is kept.
    broken("FirstBrowserAttemptHelpInXcode");
    broken("SecondBrowserAttemptHelpInXcode");
    // Without a sample name: the first 28 letters and digits.
    broken("HabitTrackerWithDailyRemindersForMe");
    // A command word is its own key, which its own folder cannot keep.
    broken("RunIt");

    const QStringList report = repair();
    EXPECT_EQ(report,
              QStringList({"✅ Renamed project `FirstBrowserAttemptHelpI…` → **RovevovovareRurEvirori**",
                           "🗑 Removed duplicate broken folder `SecondBrowserAttemptHelp…`",
                           "✅ Renamed project `HabitTrackerWithDailyRem…` → **HabitTrackerWithDailyReminde**",
                           "✅ Renamed project `RunIt…` → **RunIt2**"}));
    EXPECT_EQ(listing(), QStringList({"HabitTrackerWithDailyReminde", "RovevovovareRurEvirori", "RunIt2"}));
}

TEST_F(ProjectFolderRepairTest, TheRenamedProjectFileAndAppSourceCarryTheNewName)
{
    const QString folder = broken("RunIt");
    writeFile(folder + "/project.yml", "name: RunIt\ntargets:\n  RunIt:\n    settings:\n"
                                       "      PRODUCT_BUNDLE_IDENTIFIER: com.vodozev.runit\n");
    writeFile(folder + "/Sources/RunItApp.swift", "@main\nstruct RunItApp: App {}\n");
    writeFile(folder + "/Sources/ContentView.swift", "// RunIt main view\n");
    writeFile(folder + "/Sources/WidgetApp.swift", "// part of RunIt\n");

    ASSERT_EQ(repair().size(), 1);
    const QString renamed = projectsRoot + "/RunIt2";
    EXPECT_EQ(readFile(renamed + "/project.yml"), "name: RunIt2\ntargets:\n  RunIt2:\n    settings:\n"
                                                  "      PRODUCT_BUNDLE_IDENTIFIER: com.vodozev.runit2\n");
    EXPECT_EQ(readFile(renamed + "/Sources/RunIt2App.swift"), "@main\nstruct RunIt2App: App {}\n");
    EXPECT_FALSE(QFileInfo::exists(renamed + "/Sources/RunItApp.swift"));
    EXPECT_EQ(readFile(renamed + "/Sources/ContentView.swift"), "// RunIt2 main view\n");
    // A second entry file is patched where it is rather than written over the first.
    EXPECT_EQ(readFile(renamed + "/Sources/WidgetApp.swift"), "// part of RunIt2\n");
}

TEST_F(ProjectFolderRepairTest, LinksAreRemovedThemselvesAndNeverFollowedOutOfTheRoot)
{
    const QString outside = testHome.path("Elsewhere/HelpInXcodeMakeItHappen");
    makeDir(outside);
    writeFile(outside + "/keep.txt");
    ASSERT_TRUE(QFile::link(outside, projectsRoot + "/HelpInXcodeMakeItHappenNow"));

    // A link to a member sorts first and scores the same, yet the real folder is kept.
    const QString keeper = broken("WebBrowserThenBuildIt", {"Docs/"});
    ASSERT_TRUE(QFile::link(keeper, projectsRoot + "/MyWebBrowserApp"));

    const QStringList report = repair();
    EXPECT_EQ(report, QStringList({"✅ Renamed project `WebBrowserThenBuildIt…` → **RovevovovareRurEvirori**",
                                   "🗑 Removed duplicate broken folder `MyWebBrowserApp…`"}));
    EXPECT_TRUE(QFileInfo::exists(projectsRoot + "/RovevovovareRurEvirori/Docs"));
    EXPECT_FALSE(QFileInfo(projectsRoot + "/MyWebBrowserApp").isSymLink());
    // The link that leads out of the root was neither followed nor removed.
    EXPECT_TRUE(QFileInfo(projectsRoot + "/HelpInXcodeMakeItHappenNow").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));
}

} // namespace
