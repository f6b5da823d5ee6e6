/*
 * Exercises ProjectRegistry: saving and loading its list, choosing between records of one project,
 * pruning, and merging with the sub-project list for display. The tests change the fixture's
 * registry in memory with setProjects, run an operation and compare the list it returns or holds.
 * To see what was saved, they read ProjectRegistry::storedList or construct a second registry,
 * which loads that setting in its constructor. setProjects by itself writes nothing there, so a
 * match proves that the operation did the saving. Where existence matters, folders are made on
 * disk, because pruning and preferProject look at the file system.
 */
#include "projects/ProjectRegistryTestFixture.h"

#include "platform/DateCodec.h"
#include "services/projects/LastProjectFolder.h"
#include "support/ScopedService.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

class ProjectRegistryTest : public ProjectRegistryTestBase {};

TEST_F(ProjectRegistryTest, SavedListLoadsBackInOrder)
{
    // Fractions of .125 and .5 seconds are whole milliseconds and exact in binary, so the dates
    // can be compared for equality after the round trip.
    const QList<ScaffoldedProject> projects{
        {QStringLiteral("Weather"), QStringLiteral("/p/Weather"), QStringLiteral("apple_app"),
         DateCodec::fromReferenceSeconds(800000000.125)},
        {QStringLiteral("Calc"), QStringLiteral("/p/Calc"), QStringLiteral("python_server"),
         DateCodec::fromReferenceSeconds(1.5)},
    };
    registry->setProjects(projects);
    registry->save();

    const QByteArray stored = ProjectRegistry::storedList.value();
    const QJsonObject first = QJsonDocument::fromJson(stored).array().at(0).toObject();
    // keys() returns the names sorted, so this pins the exact set of fields, not the order in
    // which they were written.
    EXPECT_EQ(first.keys(), (QStringList{"createdAt", "name", "path", "type"}));
    EXPECT_DOUBLE_EQ(first.value("createdAt").toDouble(), 800000000.125);

    ProjectRegistry reader(nullptr, subProjects.get());
    EXPECT_EQ(reader.projects(), projects);
}

// The four samples are broken in different ways: no JSON at all, a record without createdAt, a
// createdAt that is a string, and an object where an array belongs. load() has to reject the whole
// value before it touches the list, so that the records already held survive.
TEST_F(ProjectRegistryTest, UndecodableStoredListChangesNothing)
{
    const QList<ScaffoldedProject> current{project("Weather", "/p/Weather")};
    registry->setProjects(current);
    for (const QByteArray& bytes : {QByteArray("not json"), QByteArray(R"([{"name":"A","path":"/a","type":"x"}])"),
                                    QByteArray(R"([{"name":"A","path":"/a","type":"x","createdAt":"2020"}])"),
                                    QByteArray(R"({"name":"A"})")}) {
        ProjectRegistry::storedList.set(bytes);
        registry->load();
        EXPECT_EQ(registry->projects(), current) << bytes.toStdString();
        // A registry starting over such data starts empty.
        EXPECT_TRUE(ProjectRegistry(nullptr, subProjects.get()).projects().isEmpty()) << bytes.toStdString();
    }
}

TEST_F(ProjectRegistryTest, ChangesAreAnnounced)
{
    int changes = 0;
    QObject::connect(registry.get(), &ProjectRegistry::projectsChanged, [&] { ++changes; });
    const QList<ScaffoldedProject> one{project("A", "/a")};
    registry->setProjects(one);
    // An equal list is no change, so the count stays at 1: the signal reports new content, not
    // each call.
    registry->setProjects(one);
    EXPECT_EQ(changes, 1);
}

// Characters outside the key are dropped, not replaced: "App 2.0" gives app20, and the accented
// letter in "Café" disappears instead of becoming an e. A name made of punctuation, such as "!!!",
// gets the same empty key as an empty name.
TEST_F(ProjectRegistryTest, LogicalNameKeyKeepsOnlyLettersAndDigits)
{
    for (const auto& [name, key] : std::initializer_list<std::pair<QString, QString>>{
             {"My App", "myapp"}, {" my-app\n", "myapp"}, {"MyApp", "myapp"}, {"App 2.0", "app20"},
             {"Café", "caf"}, {"!!!", ""}, {"", ""}})
        EXPECT_EQ(ScaffoldedProject::logicalNameKey(name), key) << name.toStdString();
}

// The criteria apply in strict order, each deciding only when those before it tie: the folder
// exists, it lies in the projects folder rather than under the support root, its date is later,
// its path is longer. A complete tie keeps the existing record.
TEST_F(ProjectRegistryTest, PreferProjectChoosesByPresenceLocationTimeAndLength)
{
    const QString supportRoot = ProjectDiscovery::duziveProjectsRoot();
    const QString studio = folder("Demo App");
    const QString support = folder("demo-app", 1'700'000'000, "README.md", supportRoot);
    const QString studioLonger = folder("Demo-App-Long");
    const QString studioSameLength = folder("DEMO APP");
    // Just a path: no folder is made, so a record using it counts as missing even with the latest
    // date.
    const QString gone = PathText::join(projectsRoot, "Demo App Gone");

    struct Case {
        const char* what;
        ScaffoldedProject existing;
        ScaffoldedProject candidate;
        bool keepsExisting;
    };
    // The first six cases form pairs with the winner on opposite sides, so the result cannot rest
    // on argument position. project() dates a record 1'700'000'000 by default, which gives the
    // last two cases their equal times; there "Demo-App-Long" beats "Demo App" by 13 characters to
    // 8, while "DEMO APP" ties.
    const Case cases[] = {
        {"only the candidate exists", project("Demo App", gone, 1'800'000'000), project("demo", support), false},
        {"only the existing exists", project("demo", support), project("Demo App", gone, 1'800'000'000), true},
        {"studio folder beats support folder, whatever the times", project("Demo App", studio, 1),
         project("demo-app", support, 1'800'000'000), true},
        {"support folder loses to a later studio candidate", project("demo-app", support, 1'800'000'000),
         project("Demo App", studio, 1), false},
        {"same location: the newer", project("Demo App", studio, 1'700'000'000),
         project("Demo-App-Long", studioLonger, 1'700'000'001), false},
        {"same location, newer existing", project("Demo App", studio, 1'700'000'002),
         project("Demo-App-Long", studioLonger, 1'700'000'001), true},
        {"equal times: the longer path", project("Demo App", studio), project("Demo-App-Long", studioLonger), false},
        {"equal times and lengths: the existing", project("Demo App", studio), project("DEMO APP", studioSameLength),
         true},
    };
    for (const Case& c : cases) {
        const ScaffoldedProject chosen = ProjectRegistry::preferProject(c.existing, c.candidate);
        EXPECT_EQ(chosen, c.keepsExisting ? c.existing : c.candidate) << c.what;
    }
}

TEST_F(ProjectRegistryTest, PruneMissingMergesLogicalDuplicatesNewestFirstWithoutCap)
{
    const QString supportRoot = ProjectDiscovery::duziveProjectsRoot();
    const QString studioDemo = folder("Demo App");
    const QString supportDemo = folder("demo-app", 1'700'000'000, "README.md", supportRoot);
    // "demo-app" and "Demo App" share the key demoapp. The record in the projects folder wins
    // although the other is newer, and it keeps its own date instead of taking the later one.
    QList<ScaffoldedProject> records{
        project("demo-app", supportDemo, 1'800'000'000),
        project("Gone", PathText::join(projectsRoot, "Gone"), 1'750'000'000),
        project("Demo App", studioDemo, 1'600'000'000),
    };
    // Far more than record() keeps: merging and pruning apply no cap.
    for (int i = 0; i < 90; ++i)
        records.append(project(QStringLiteral("P%1").arg(i), folder(QStringLiteral("P%1").arg(i)), 1'000'000 + i));
    registry->setProjects(records);

    EXPECT_EQ(registry->pruneMissing(), 2); // the gone folder and the merged duplicate
    // 3 + 90 records less the 2 dropped leave 91, sorted newest first: 1'600'000'000 leads, then
    // P89 with 1'000'089, down to P0 with 1'000'000.
    ASSERT_EQ(registry->projects().size(), 91);
    EXPECT_EQ(registry->projects().first(), project("Demo App", studioDemo, 1'600'000'000));
    EXPECT_EQ(registry->projects().at(1).name, QStringLiteral("P89"));
    EXPECT_EQ(registry->projects().last().name, QStringLiteral("P0"));
    EXPECT_EQ(ProjectRegistry(nullptr, subProjects.get()).projects(), registry->projects());
}

TEST_F(ProjectRegistryTest, DedupeSavesOnlyWhenRecordsMerged)
{
    // None of the paths in this test exist, and the records stay all the same: deduping does not
    // drop missing folders as pruneMissing does.
    const QList<ScaffoldedProject> reordered{project("Old", "/p/Old", 1), project("New", "/p/New", 2)};
    registry->setProjects(reordered);
    registry->dedupeByLogicalNameAcrossLocations();
    EXPECT_EQ(names(registry->projects()), (QStringList{"New", "Old"}));
    // Sorting changed the order in memory, but without a merge nothing is written, so the setting
    // still has no stored value.
    EXPECT_FALSE(ProjectRegistry::storedList.stored().has_value());

    // Both names give the key "new" and neither folder exists, so the later date, 3 against 2,
    // decides.
    registry->setProjects({project("New", "/p/New", 2), project("new", "/q/new", 3)});
    registry->dedupeByLogicalNameAcrossLocations();
    EXPECT_EQ(ProjectRegistry(nullptr, subProjects.get()).projects(), (QList<ScaffoldedProject>{project("new", "/q/new", 3)}));
}

TEST_F(ProjectRegistryTest, VisibleProjectsMergeSubProjectsAndSkipWhatMayNotShow)
{
    const QString weather = folder("Weather");
    const QString calc = folder("Calc");
    const QString excluded = folder("Ledger");
    const QString onlySub = folder("Synth");
    const QString desktop = folder("Desk", 1'700'000'000, "README.md", home() + "/Desktop");
    const QString outside = folder("Elsewhere", 1'700'000'000, "README.md", testHome.path("other"));
    // Gone has the latest date of the records, so it would head the result if missing folders got
    // through. Desk, Elsewhere and Ledger do exist and are held back for their location or their
    // exclusion.
    registry->setProjects({
        project("Weather", weather, 1'700'000'300),
        project("Gone", PathText::join(projectsRoot, "Gone"), 1'700'000'900),
        project("Desk", desktop),
        project("Elsewhere", outside),
        project("Calc", calc, 1'700'000'100),
        project("Ledger", excluded),
    });
    ProjectDiscovery::excludeFromScan(excluded);
    subProjects->setSubProjects({
        {"Synth", onlySub, "python_server", unix(1'700'000'200)},
        {"calc!", calc, "apple_app", unix(1'700'000'500)}, // the record of the same project, newer
    });

    const QList<ScaffoldedProject> visible = registry->visibleProjects();
    // The Calc record (…100) and the sub-project entry "calc!" (…500) share the key calc, and the
    // newer one supplies name and date. Synth comes from the sub-project list alone. By date that
    // gives …500, …300, …200.
    EXPECT_EQ(visible, (QList<ScaffoldedProject>{project("calc!", calc, 1'700'000'500),
                                                 project("Weather", weather, 1'700'000'300),
                                                 project("Synth", onlySub, 1'700'000'200, "python_server")}));
    // Excluded folders stay recorded; they are only not shown.
    EXPECT_EQ(registry->projects().size(), 6);
}

TEST_F(ProjectRegistryTest, PurgeAndExternalPruneDropRecordsAndRepairTheLastFolder)
{
    const QString weather = folder("Weather");
    const QString hidden = folder("vodozev-cache");
    const QString outside = folder("Elsewhere", 1'700'000'000, "README.md", testHome.path("other"));
    const ScaffoldedProject unnamed = project("Blank", "");
    registry->setProjects({project("Weather", weather), project("cache", hidden), project("Elsewhere", outside), unnamed});

    // This drops the outside folder's record along with the vodozev-cache one, so the list is set
    // again before the second operation is tried.
    registry->purgeHidden();
    EXPECT_EQ(names(registry->projects()), (QStringList{"Weather", "Blank"}));

    registry->setProjects({project("Weather", weather), project("Elsewhere", outside), unnamed});
    const Setting<QString> lastProjectPath{"lastProjectPath", QString()};
    {
        // The registry is handed no LastProjectFolder directly, so one is registered as a service
        // for as long as the prune runs.
        const ScopedService<LastProjectFolder> registered(std::make_shared<LastProjectFolder>(lastProjectPath));
        lastProjectPath.set(outside);
        registry->pruneExternalProjectsFromRegistry();
    }

    // A record whose path normalises to nothing is not judged.
    EXPECT_EQ(names(registry->projects()), (QStringList{"Weather", "Blank"}));
    EXPECT_EQ(names(ProjectRegistry(nullptr, subProjects.get()).projects()), (QStringList{"Weather", "Blank"}));
    // The setting pointed at the folder whose record was dropped, so it falls back to the projects
    // folder.
    EXPECT_EQ(lastProjectPath.value(), PathText::join(home(), "DUZIVE/Projects"));
}

} // namespace
