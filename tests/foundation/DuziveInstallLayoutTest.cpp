/*
 * Takes the process-wide install layout through saving, loading, adoption from the running bundle
 * and migration of old projects. A layout lives in three places: the cache in memory, a copy in
 * the user defaults and a JSON file. resetForTesting() empties only the cache, which is how the
 * tests stand in for a new launch. cached() just looks at the cache, whereas path getters such as
 * projectsRoot() load a record first if none is cached.
 */
#include "foundation/DuziveInstallLayoutFixture.h"

#include "platform/PlatformPaths.h"
#include "platform/UserDefaults.h"
#include "services/foundation/SandboxManager.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace DuziveInstallLayout;

namespace {

QString layoutFile()
{
    return appSupportDirectory() + QStringLiteral("/install-layout.json");
}

// Empty when no copy was ever stored, which lets a test tell "not written" from "written with
// other bytes".
std::optional<QByteArray> defaultsCopy()
{
    return UserDefaults::standard().dataValue(QLatin1String(kDefaultsKey));
}

} // namespace

class InstallLayoutTest : public DuziveInstallLayoutFixture {};

TEST_F(InstallLayoutTest, WithoutRecordEveryPathFallsBackToHomeFolder)
{
    // A fresh home has neither file nor defaults copy, so loading finds nothing and the getters
    // below build their paths from the home folder.
    loadIfNeeded();
    EXPECT_FALSE(cached());
    EXPECT_FALSE(isUsable());
    EXPECT_EQ(rootPath(), inHome("DUZIVE"));
    EXPECT_EQ(appPath(), inHome("DUZIVE/DUZIVE.app"));
    EXPECT_EQ(projectsRoot(), inHome("DUZIVE/Projects"));
    EXPECT_EQ(dataRoot(), inHome("DUZIVE/Data"));
    EXPECT_EQ(codePDFsRoot(), inHome("DUZIVE/Projects/Code-PDFs"));
    EXPECT_EQ(cloudTempRoot(), inHome("DUZIVE/Data/cloud-temp"));
    EXPECT_EQ(appSupportDirectory(), testHome.dataHome() + QStringLiteral("/DUZIVE"));
    EXPECT_TRUE(QFileInfo(appSupportDirectory()).isDir());
}

TEST_F(InstallLayoutTest, ALayoutReadInAnotherHomeLeavesWithIt)
{
    {
        // Takes over as the current home until the closing brace, so the save below lands in its
        // folders and not in the fixture's.
        TestHome other;
        const QString install = other.path(QStringLiteral("DUZIVE"));
        ASSERT_TRUE(save(layoutAt(install)));
        EXPECT_EQ(projectsRoot(), install + QStringLiteral("/Projects"));
    }
    // What the nested home's layout left in the cache is not this home's.
    EXPECT_EQ(projectsRoot(), inHome("DUZIVE/Projects"));

    // Nor is a layout cached before a home came in that home's layout.
    ASSERT_TRUE(save(layoutAt(inHome("Apps/DUZIVE"))));
    // Stays current to the end of the test. It has no record of its own, so the layout just cached
    // for the outer home must give way to the plain fallback.
    TestHome inner;
    EXPECT_EQ(projectsRoot(), inner.home() + QStringLiteral("/DUZIVE/Projects"));
}

TEST_F(InstallLayoutTest, SaveWritesExactlySixKeysToFileAndDefaults)
{
    const auto layout = layoutAt(inHome("Apps/DUZIVE"));
    ASSERT_TRUE(save(layout));

    const QByteArray bytes = readFile(layoutFile());
    ASSERT_FALSE(bytes.isEmpty());
    // Both stores get the same bytes, so either can replace the other on a later load.
    EXPECT_EQ(defaultsCopy(), bytes);
    EXPECT_FALSE(bytes.contains('\n')) << "compact form";
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    // keys() comes sorted, so the whole list can be compared and a seventh key would fail as
    // surely as a missing one.
    EXPECT_EQ(object.keys(), (QStringList{"appBundlePath", "dataPath", "installRoot", "installedAt",
                                          "installedVersion", "projectsPath"}));
    // The quarter shows that the time is not cut to a whole number on its way through JSON.
    EXPECT_DOUBLE_EQ(object.value("installedAt").toDouble(), 1'700'000'000.25);
    EXPECT_EQ(cached(), layout);

    // The save creates the folder structure of the new install.
    for (const char* folder : {"Apps/DUZIVE/Projects/Code-PDFs", "Apps/DUZIVE/Data/cloud-temp"})
        EXPECT_TRUE(QFileInfo(inHome(folder)).isDir()) << folder;
}

TEST_F(InstallLayoutTest, ReloadComesFromDefaultsCopyOrElseFromFile)
{
    const auto layout = layoutAt(inHome("X/DUZIVE"));
    ASSERT_TRUE(save(layout));

    // From the defaults copy.
    resetForTesting();
    // With the file gone and the cache empty, the defaults copy is the only source left.
    QFile::remove(layoutFile());
    EXPECT_EQ(cached(), std::nullopt);
    loadIfNeeded();
    EXPECT_EQ(cached(), layout);

    // From the file, whose bytes then become the defaults copy.
    ASSERT_TRUE(save(layout));
    const QByteArray fileBytes = readFile(layoutFile());
    resetForTesting();
    // Must come after the save, which would otherwise put the copy back and hide whether the file
    // is read.
    UserDefaults::standard().remove(QLatin1String(kDefaultsKey));
    loadIfNeeded();
    EXPECT_EQ(cached(), layout);
    EXPECT_EQ(defaultsCopy(), fileBytes);
}

TEST_F(InstallLayoutTest, UndecodableDefaultsCopyGivesWayToFile)
{
    const auto layout = layoutAt(inHome("F/DUZIVE"));
    // Written directly and not through save(), which would store a good defaults copy too.
    writeFile(layoutFile(), layout.toJson());
    UserDefaults::standard().setData(QLatin1String(kDefaultsKey), "{not json");
    loadIfNeeded();
    EXPECT_EQ(cached(), layout);
    EXPECT_EQ(defaultsCopy(), layout.toJson());
}

TEST_F(InstallLayoutTest, DefaultsCopyWinsOverNewerFile)
{
    auto older = layoutAt(inHome("Old/DUZIVE"));
    auto newer = layoutAt(inHome("New/DUZIVE"));
    // Makes the file's record later by 100, to show that the time plays no part in the choice: the
    // defaults copy is taken whenever it can be decoded.
    newer.installedAt += 100;
    UserDefaults::standard().setData(QLatin1String(kDefaultsKey), older.toJson());
    writeFile(layoutFile(), newer.toJson());
    loadIfNeeded();
    EXPECT_EQ(cached(), older);
}

TEST_F(InstallLayoutTest, RecordNeedsAllSixMembersWithTheirTypes)
{
    // Starts from a record known to decode, so each refusal below comes from the one member that
    // was changed.
    const QJsonObject full = QJsonDocument::fromJson(layoutAt("/r").toJson()).object();
    ASSERT_TRUE(Layout::fromJson(QJsonDocument(full).toJson()));

    QJsonObject extra = full;
    extra.insert("comment", "ignored");
    EXPECT_EQ(Layout::fromJson(QJsonDocument(extra).toJson()), layoutAt("/r"));

    for (const QString& key : full.keys()) {
        QJsonObject missing = full;
        missing.remove(key);
        EXPECT_FALSE(Layout::fromJson(QJsonDocument(missing).toJson())) << key.toStdString();
        QJsonObject wrongType = full;
        // The time becomes a string that looks like a number and the texts become the number 3, so
        // a decoder that converts between types would be caught.
        wrongType.insert(key, key == "installedAt" ? QJsonValue("1700000000") : QJsonValue(3));
        EXPECT_FALSE(Layout::fromJson(QJsonDocument(wrongType).toJson())) << key.toStdString();
    }
    // Well-formed JSON, but an array and not an object.
    EXPECT_FALSE(Layout::fromJson("[]"));
    EXPECT_FALSE(Layout::fromJson(""));
}

TEST_F(InstallLayoutTest, RecordWrittenLaterIsPickedUpButCachedRecordIsNotReread)
{
    loadIfNeeded();
    EXPECT_FALSE(cached());
    const auto first = layoutAt(inHome("First/DUZIVE"));
    writeFile(layoutFile(), first.toJson()); // as the installer would
    // The earlier load that found nothing is not remembered as an answer: the getter looks again
    // and finds the new file.
    EXPECT_EQ(projectsRoot(), first.projectsPath);

    writeFile(layoutFile(), layoutAt(inHome("Second/DUZIVE")).toJson());
    // Loading from the file had stored a defaults copy. With it removed and the file replaced,
    // only the cache can still give the first layout.
    UserDefaults::standard().remove(QLatin1String(kDefaultsKey));
    EXPECT_EQ(projectsRoot(), first.projectsPath);
}

TEST_F(InstallLayoutTest, SaveReportsARecordFileThatCouldNotBeWritten)
{
    // A regular file where the application-support folder belongs (root writes anyway
    // through permission bits, not through a file).
    const QString support = PlatformPaths::applicationSupport();
    QDir(support).removeRecursively();
    writeFile(support, "in the way");
    const auto layout = layoutAt(inHome("W/DUZIVE"));
    // The result speaks for the file alone: it is false although the cache and the defaults copy
    // were both updated.
    EXPECT_FALSE(save(layout));
    EXPECT_EQ(readFile(support), QByteArray("in the way"));
    // The running process still uses it; the defaults copy carries it to the next launch.
    EXPECT_EQ(cached(), layout);
    // Opens the defaults file afresh, so this sees what reached the disk and not just what the
    // shared instance holds in memory.
    EXPECT_EQ(UserDefaults(testHome.defaultsFile()).dataValue(QLatin1String(kDefaultsKey)), layout.toJson());
}

TEST_F(InstallLayoutTest, UnencodableRecordIsNotSaved)
{
    auto layout = layoutAt(inHome("N/DUZIVE"));
    // JSON has no way to write NaN, so this record cannot be encoded, and the save must stop
    // before it touches cache, defaults, file or generation.
    layout.installedAt = std::numeric_limits<double>::quiet_NaN();
    const quint64 before = generation();
    EXPECT_FALSE(save(layout));
    EXPECT_FALSE(cached());
    EXPECT_FALSE(defaultsCopy());
    EXPECT_FALSE(QFileInfo::exists(layoutFile()));
    EXPECT_EQ(generation(), before);
}

TEST_F(InstallLayoutTest, BootstrapAdoptsFolderNamedDuziveThatHoldsTheBundle)
{
    const QString bundle = inHome("Tools/DUZIVE/DUZIVE.app");
    makeDir(bundle);
    // Poses as the running bundle; bootstrap() takes the folder around it as the install root.
    RunningBundle::overrideForTesting(bundle, QStringLiteral("4.5"));

    EXPECT_TRUE(bootstrap());
    const auto layout = cached();
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->installRoot, inHome("Tools/DUZIVE"));
    EXPECT_EQ(layout->appBundlePath, bundle);
    EXPECT_EQ(layout->projectsPath, inHome("Tools/DUZIVE/Projects"));
    EXPECT_EQ(layout->dataPath, inHome("Tools/DUZIVE/Data"));
    EXPECT_EQ(layout->installedVersion, "4.5");
    // The time is set during bootstrap() and differs from run to run, so only a lower bound can be
    // checked.
    EXPECT_GT(layout->installedAt, 1'000'000'000.0);
    for (const char* folder : {"Projects", "Data", "Projects/Code-PDFs", "Data/cloud-temp"})
        EXPECT_TRUE(QFileInfo(inHome("Tools/DUZIVE/") + folder).isDir()) << folder;
}

TEST_F(InstallLayoutTest, BootstrapIgnoresOtherPlacesAndOtherLetterCase)
{
    // The first place differs from an adoptable one only in the case of the parent folder's name,
    // the second in the name itself.
    for (const char* place : {"Tools/duzive/DUZIVE.app", "Elsewhere/DUZIVE.app"}) {
        resetForTesting();
        makeDir(inHome(place));
        RunningBundle::overrideForTesting(inHome(place));
        EXPECT_FALSE(bootstrap()) << place;
        EXPECT_FALSE(cached()) << place;
        EXPECT_FALSE(QFileInfo::exists(layoutFile())) << place;
    }
}

TEST_F(InstallLayoutTest, ApplicationsInstallIsRootedInHomeFolder)
{
    // Nothing is created at this path. The bundle path is recorded as given, while projects and
    // data go under the home folder and not beside the bundle.
    RunningBundle::overrideForTesting(QStringLiteral("/Applications/DUZIVE.app"), QStringLiteral("2.0"));
    detectFromApplicationsInstallIfNeeded();
    const auto layout = cached();
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->installRoot, inHome("DUZIVE"));
    EXPECT_EQ(layout->appBundlePath, "/Applications/DUZIVE.app");
    EXPECT_EQ(layout->projectsPath, inHome("DUZIVE/Projects"));
    EXPECT_TRUE(QFileInfo(inHome("DUZIVE/Data/cloud-temp")).isDir());
}

TEST_F(InstallLayoutTest, LayoutWhoseProjectsFolderVanishedIsNoLongerUsable)
{
    const auto layout = installAt(inHome("Gone/DUZIVE"));
    ASSERT_TRUE(isUsable());
    QDir(layout.projectsPath).removeRecursively();
    // Names a bundle that bootstrap() does not adopt; otherwise a new layout could replace the
    // stored one and hide that it is unusable.
    RunningBundle::overrideForTesting(inHome("Elsewhere/DUZIVE.app"));
    resetForTesting();
    EXPECT_FALSE(bootstrap());
    EXPECT_EQ(cached(), layout) << "the record stays loaded";
}

TEST_F(InstallLayoutTest, LegacyMigrationOnlyFillsEmptyProjectsFolder)
{
    const auto layout = installAt(inHome("I/DUZIVE"));
    const QString legacy = inHome("Documents/DUZIVE-Studio");
    writeFile(legacy + "/App/main.c");
    writeFile(legacy + "/.hidden");

    // Not approved: bootstrap leaves the Documents folder alone.
    EXPECT_TRUE(bootstrap());
    EXPECT_TRUE(QFileInfo::exists(legacy + "/App/main.c"));

    // A hidden file makes the projects folder taken.
    UserDefaults::standard().setBool(QLatin1String(kMigrationApprovedKey), true);
    writeFile(layout.projectsPath + "/.keep");
    EXPECT_TRUE(bootstrap());
    EXPECT_TRUE(QFileInfo::exists(legacy + "/App/main.c"));

    // Only the empty Code-PDFs folder of the install: the visible entry moves.
    QFile::remove(layout.projectsPath + "/.keep");
    // The save had already made Code-PDFs inside the projects folder, so that folder alone must
    // not count as content, or no migration would ever start. Hidden entries are left behind in
    // the old folder.
    EXPECT_TRUE(bootstrap());
    EXPECT_TRUE(QFileInfo::exists(layout.projectsPath + "/App/main.c"));
    EXPECT_FALSE(QFileInfo::exists(legacy + "/App"));
    EXPECT_TRUE(QFileInfo::exists(legacy + "/.hidden"));
    EXPECT_FALSE(QFileInfo::exists(layout.projectsPath + "/.hidden"));
}

TEST_F(InstallLayoutTest, LegacyMigrationKeepsEntriesWhoseNameIsTaken)
{
    const auto layout = installAt(inHome("J/DUZIVE"));
    const QString legacy = inHome("Documents/DUZIVE-Studio");
    writeFile(legacy + "/Code-PDFs/old.pdf");
    writeFile(legacy + "/Notes/a.txt");
    // Called directly it moves entries without the approval key being set; the approval matters on
    // the way through bootstrap().
    migrateFromLegacyDocumentsIfEmpty();
    EXPECT_TRUE(QFileInfo::exists(layout.projectsPath + "/Notes/a.txt"));
    // Code-PDFs already exists in the install, so the old folder stays whole: it is neither merged
    // nor overwritten.
    EXPECT_TRUE(QFileInfo::exists(legacy + "/Code-PDFs/old.pdf"));
    EXPECT_FALSE(QFileInfo::exists(layout.projectsPath + "/Code-PDFs/old.pdf"));
}

TEST_F(InstallLayoutTest, SourceRootFollowsEnvironmentThenExistingCandidates)
{
    // Set but empty counts as not set. No candidate folder exists yet, so the answer is the
    // default under Projects.
    qputenv("DUZIVE_SOURCE_ROOT", "");
    EXPECT_EQ(sourceRoot(), inHome("DUZIVE/Projects/DUZIVE-Source"));
    makeDir(inHome("DUZIVE/Data/DUZIVE-Source"));
    EXPECT_EQ(sourceRoot(), inHome("DUZIVE/Data/DUZIVE-Source"));
    // The variable wins over the existing folder, even though its own folder does not exist, and
    // is standardised: "~" expands, "/./" and the last slash go.
    qputenv("DUZIVE_SOURCE_ROOT", "~/src/./studio/");
    EXPECT_EQ(sourceRoot(), inHome("src/studio"));
}

TEST_F(InstallLayoutTest, StudioSourceNeedsProjectFileOrXcodeProject)
{
    const QString withYml = inHome("A");
    writeFile(withYml + "/project.yml");
    const QString withXcode = inHome("B");
    // A folder with any name before the ending will do; the source folder itself needs no
    // particular name.
    makeDir(withXcode + "/Thing.xcodeproj");
    const QString plain = inHome("C");
    makeDir(plain);

    EXPECT_TRUE(isValidStudioSource(withYml));
    EXPECT_TRUE(isValidStudioSource(withXcode));
    EXPECT_FALSE(isValidStudioSource(plain));
    EXPECT_FALSE(isValidStudioSource(inHome("missing")));

    EXPECT_EQ(resolveStudioSourcePath(withYml), withYml);
    // A preferred folder that is no source falls through to the active sandbox.
    SandboxManager::setActiveSandboxPath(withXcode);
    EXPECT_EQ(resolveStudioSourcePath(plain), withXcode);
    // With no active sandbox either, the result is the default source path, returned even though
    // no such folder exists.
    SandboxManager::setActiveSandboxPath(std::nullopt);
    EXPECT_EQ(resolveStudioSourcePath(plain), inHome("DUZIVE/Projects/DUZIVE-Source"));
}

TEST_F(InstallLayoutTest, PlainPathExpandsAndStandardises)
{
    EXPECT_EQ(plainPath(""), "");
    EXPECT_EQ(plainPath("~/a/../b/"), inHome("b"));
    EXPECT_EQ(plainPath("/x//y/./z/"), "/x/y/z");
    EXPECT_EQ(plainPath("~"), home());
    // A ".." at the root has nowhere to go and is dropped, so both leading ones vanish.
    EXPECT_EQ(plainPath("/../../etc/./hosts"), "/etc/hosts");
    EXPECT_EQ(plainPath("/.."), "/");
}
