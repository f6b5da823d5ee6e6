/*
 * Checks the preferences and path rules around project discovery: the folders it creates, the
 * pause switch, the migration of old settings, location scores, the exclusion list and the
 * rejection of found folders. The path tests work on the projects root from the install layout and
 * on the folder under the data home, and include near misses such as a sibling with a longer name.
 * Settings are written through UserDefaults or Setting objects and then read back, so the order of
 * writes and calls within a test matters.
 */
#include "foundation/DuziveInstallLayoutFixture.h"

#include "platform/UserDefaults.h"
#include "services/projects/KnownProjectsRegistry.h"
#include "services/projects/LastProjectFolder.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/projects/ProjectRegistry.h"
#include "services/workspace/WorkspaceSettings.h"
#include "support/ScopedService.h"

#include <QJsonArray>

namespace {

class ProjectDiscoveryTest : public DuziveInstallLayoutFixture {
protected:
    QString projects() const { return DuziveInstallLayout::projectsRoot(); }
    QString supportProjects() const { return testHome.dataHome() + QStringLiteral("/DUZIVE/Projects"); }
};

TEST_F(ProjectDiscoveryTest, ApplicationSupportProjectsFolderIsCreated)
{
    const QString support = testHome.dataHome() + "/DUZIVE";
    EXPECT_EQ(ProjectDiscovery::applicationSupportRoot(), support);
    // Must come before duziveProjectsRoot(), which creates the folder as it returns the path;
    // applicationSupportRoot() above does not create it.
    EXPECT_FALSE(QFileInfo::exists(support + "/Projects"));
    EXPECT_EQ(ProjectDiscovery::duziveProjectsRoot(), support + "/Projects");
    EXPECT_TRUE(QFileInfo(support + "/Projects").isDir());
}

TEST_F(ProjectDiscoveryTest, StudioSourceFolderIsCreatedAndPreferredOnceItHoldsASourceTree)
{
    const QString folder = testHome.dataHome() + "/DUZIVE/VirovedAruzaz";
    // Called for the folder it creates. The returned path is left unchecked because this folder is
    // preferred only once it holds a source tree, here the project.yml written below.
    ProjectDiscovery::virovedAruzazRoot();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    writeFile(folder + "/project.yml", "name: VirovedAruzaz\n");
    EXPECT_EQ(ProjectDiscovery::virovedAruzazRoot(), folder);
}

// Discovery stays paused until something stores a real false.
TEST_F(ProjectDiscoveryTest, PauseReadsOnlyAStoredBoolean)
{
    UserDefaults& defaults = UserDefaults::standard();
    const QString key = ProjectDiscovery::discoveryPaused.key();
    struct Case {
        const char* what;
        std::function<void()> store;
        bool paused;
    };
    // The rows share one key, so each store replaces what the row before left. The text false and
    // the number 0 must not be converted: they give true, like a missing key.
    const QList<Case> cases{
        {"absent", [&] { defaults.remove(key); }, true},
        {"false", [&] { defaults.setBool(key, false); }, false},
        {"true", [&] { defaults.setBool(key, true); }, true},
        {"the text false", [&] { defaults.setString(key, QStringLiteral("false")); }, true},
        {"the number 0", [&] { defaults.setInteger(key, 0); }, true},
    };
    for (const Case& c : cases) {
        c.store();
        EXPECT_EQ(ProjectDiscovery::isPaused(), c.paused) << c.what;
    }
}

TEST_F(ProjectDiscoveryTest, MigrationTurnsOffOldSwitchesAndForgetsAPersonalLastFolder)
{
    const Setting<QString>& last = WorkspaceSettings::lastProjectPath;
    ProjectDiscovery::searchDesktopFolder.set(true);
    ProjectDiscovery::searchDownloadsFolder.set(true);
    last.set(inHome("Desktop/Notes"));

    // With no LastProjectFolder registered, migratePrefs() still turns off both switches but
    // leaves the path.
    const ScopedService<LastProjectFolder> none(nullptr);
    ProjectDiscovery::migratePrefs();
    // stored() must hold an actual false; a removed key would give no value and fail.
    EXPECT_EQ(ProjectDiscovery::searchDesktopFolder.stored(), std::optional(false));
    EXPECT_EQ(ProjectDiscovery::searchDownloadsFolder.stored(), std::optional(false));
    EXPECT_TRUE(last.isSet()) << "without the workspace's setting the key is left alone";

    // The service wraps the same setting, so a path it clears is seen through last. The migration
    // acts again on later calls: Orbit under the projects root survives one, and Orbit under
    // Downloads is forgotten by the next.
    const ScopedService<LastProjectFolder> registered(std::make_shared<LastProjectFolder>(last));
    const QString project = projects() + "/Orbit";
    last.set(project);
    ProjectDiscovery::migratePrefs();
    EXPECT_EQ(last.value(), project);
    last.set(inHome("Downloads/Orbit"));
    ProjectDiscovery::migratePrefs();
    EXPECT_FALSE(last.isSet());
}

TEST_F(ProjectDiscoveryTest, LocationScore)
{
    const QString root = projects();
    const QString support = ProjectDiscovery::duziveProjectsRoot();
    // 3 is for the projects root and what lies in it, 2 for the support folder, 0 for the rest.
    // Paths are normalised and compared by whole components: Orbit/../Lumen becomes Lumen and
    // keeps 3, while root + "2" begins with the text of the root but scores 0.
    const QList<std::pair<QString, int>> cases{
        {root, 3},
        {root + "/Orbit", 3},
        {root + "/Orbit/../Lumen", 3},
        {root + "2", 0},
        {root + "2/Orbit", 0},
        {support, 2},
        {support + "/Orbit", 2},
        {support + "Old/Orbit", 0},
        {inHome("elsewhere/Orbit"), 0},
    };
    for (const auto& [path, score] : cases) {
        EXPECT_EQ(ProjectDiscovery::canonicalPathScore(path), score) << path.toStdString();
        EXPECT_EQ(ProjectDiscovery::isStudioProjectsPath(path), score == 3) << path.toStdString();
    }
}

TEST_F(ProjectDiscoveryTest, ExclusionListHoldsLowerCasedNormalisedPathsOnce)
{
    const QString orbit = projects() + "/Orbit";
    ProjectDiscovery::excludeFromScan(projects() + "/Sub/../Orbit/");
    ProjectDiscovery::excludeFromScan(orbit);
    // Both spellings reduce to the same lower-cased path, so the second call adds nothing.
    EXPECT_EQ(ProjectRegistry::excludedPaths.value(), QStringList{orbit.toLower()});
    EXPECT_TRUE(ProjectDiscovery::isExcludedFromScan(projects() + "/ORBIT"));
    EXPECT_FALSE(ProjectDiscovery::isExcludedFromScan(projects() + "/Orbit2"));

    ProjectDiscovery::excludeFromScan(projects() + "/Lumen");
    ProjectDiscovery::unexcludeFromScan(projects() + "/oRbIt");
    EXPECT_EQ(ProjectRegistry::excludedPaths.value(), QStringList{(projects() + "/Lumen").toLower()});

    // A list of the wrong type counts as empty and is replaced by the next exclusion.
    UserDefaults::standard().setString(ProjectRegistry::excludedPaths.key(), QStringLiteral("oops"));
    EXPECT_FALSE(ProjectDiscovery::isExcludedFromScan(projects() + "/Lumen"));
    // Removing from a list of the wrong type writes nothing, so the stored text survives until the
    // next exclusion.
    ProjectDiscovery::unexcludeFromScan(projects() + "/Lumen");
    EXPECT_EQ(UserDefaults::standard().stringValue(ProjectRegistry::excludedPaths.key()), QStringLiteral("oops"));
    ProjectDiscovery::excludeFromScan(orbit);
    EXPECT_EQ(ProjectRegistry::excludedPaths.value(), QStringList{orbit.toLower()});
}

TEST_F(ProjectDiscoveryTest, FoundFolderRejection)
{
    const QString root = projects();
    struct Case {
        QString name;
        QString path;
        bool rejected;
    };
    const QString longName = QStringLiteral("OrbitLumenHarborCompassQuill"); // 28 characters
    // The name is trimmed first. AnimationApp is rejected alone or followed by digits only, so
    // AnimationApp12 fails and AnimationApp1b passes; a name of 28 characters passes and one of 29
    // fails. Under Desktop or elsewhere in the home even a good name is rejected.
    const QList<Case> cases{
        {"", root + "/x", true},
        {" \n", root + "/x", true},
        {"Orbit", root + "/Orbit", false},
        {"  Orbit\n", root + "/Orbit", false},
        {"AnimationApp", root + "/AnimationApp", true},
        {"AnimationApp12", root + "/AnimationApp12", true},
        {"AnimationAppX", root + "/AnimationAppX", false},
        {"AnimationApp1b", root + "/AnimationApp1b", false},
        {"My App", root + "/My App", true},
        {longName, root + "/" + longName, false},
        {longName + "X", root + "/" + longName + "X", true},
        {"servotest", root + "/servotest", true},
        {"Orbit", inHome("Desktop/Orbit"), true},
        {"Orbit", inHome("elsewhere/Orbit"), true},
        // The name of a found folder may differ from its path's last component.
        {"Orbit", root + "/servotest", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProjectDiscovery::shouldExcludeAutoDiscoveredFolder(c.name, c.path, {}), c.rejected)
            << c.name.toStdString() << " at " << c.path.toStdString();
}

TEST_F(ProjectDiscoveryTest, ARecordedFolderIsNeverRejectedByItsName)
{
    const QString saved = projects() + "/My App";
    const QSet<QString> savedPaths{saved};
    EXPECT_FALSE(ProjectDiscovery::shouldExcludeAutoDiscoveredFolder("My App", projects() + "/Sub/../My App", savedPaths));
    EXPECT_FALSE(ProjectDiscovery::shouldExcludeAutoDiscoveredFolder("AnimationApp3", saved, savedPaths));
    // A blank name is refused even when the saved path would exempt any of the names above.
    EXPECT_TRUE(ProjectDiscovery::shouldExcludeAutoDiscoveredFolder("  ", saved, savedPaths));
}

TEST_F(ProjectDiscoveryTest, OwnSourceTree)
{
    const QString source = inHome("src/studio");
    // Needs the variable unset, so it must run before qputenv().
    EXPECT_FALSE(KnownProjectsRegistry::isDuziveSourcePath(source)) << "no variable, no source tree";
    // The trailing slash must not matter: source itself still counts as inside.
    qputenv("DUZIVE_SOURCE_ROOT", QFile::encodeName(source + "/"));
    const QList<std::pair<QString, bool>> cases{
        {source, true},
        {source + "/src/app", true},
        {inHome("src/studio/../studio/tests"), true},
        {source + "2", false},
        {inHome("src"), false},
        {QString(), false},
    };
    for (const auto& [path, inside] : cases)
        EXPECT_EQ(KnownProjectsRegistry::isDuziveSourcePath(path), inside) << path.toStdString();
    qputenv("DUZIVE_SOURCE_ROOT", "");
    EXPECT_FALSE(KnownProjectsRegistry::isDuziveSourcePath(source)) << "an empty variable names no folder";
}

} // namespace
