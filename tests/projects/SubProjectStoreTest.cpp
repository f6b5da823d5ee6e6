/*
 * Exercises SubProjectStore, which keeps a list of project folders, one active entry, and a run
 * state with its log. Entries arrive through record() or through refreshFromDisk(), which scans
 * the projects root; they leave through removeFromList(), pruneMissing() or a refresh. The tests
 * work on real folders with set dates, and the test clock supplies the date of recorded entries.
 * Saved state is read from SubProjectStore::storedList, apart from the store's own list, so that
 * memory and setting can be compared. A new store loads that setting, so state carries over
 * between stores within one test.
 */
#include "foundation/DuziveInstallLayoutFixture.h"
#include "support/TestClock.h"

#include "platform/DateCodec.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/projects/SubProjectStore.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SubProjectStoreTest : public DuziveInstallLayoutFixture {
protected:
    void SetUp() override
    {
        DuziveInstallLayoutFixture::SetUp();
        root = DuziveInstallLayout::projectsRoot();
        makeDir(root);
        // Recorded entries take their date from this clock, so tests can expect exactly `now` or a
        // known offset from it.
        clock.clock().setNow(now);
    }

    // A folder in the projects root holding `entries` ("x/" is a folder), dated `unixSeconds`.
    QString project(const QString& name, const QStringList& entries = {"project.yml"}, qint64 unixSeconds = 1'700'000'000)
    {
        const QString folder = root + "/" + name;
        makeFolderWith(folder, entries);
        // Dated after its entries are made, because creating them changes the folder's
        // modification time.
        setDate(folder, unixSeconds);
        return folder;
    }

    static void setDate(const QString& path, qint64 unixSeconds)
    {
        const timespec times[2] = {{time_t(unixSeconds), 0}, {time_t(unixSeconds), 0}};
        // Without the no-follow flag, a link would pass the date on to its target.
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << path.toStdString();
    }

    static QDateTime unix(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC); }

    static QStringList names(const SubProjectStore& store)
    {
        QStringList result;
        for (const SubProjectEntry& entry : store.subProjects())
            result << entry.name;
        return result;
    }

    // Decodes the setting directly, so the result shows what was written rather than what a store
    // holds in memory.
    static QStringList storedNames()
    {
        QStringList result;
        for (const QJsonValue& value : QJsonDocument::fromJson(SubProjectStore::storedList.value()).array())
            result << value.toObject().value("name").toString();
        return result;
    }

    TestClock::Scope clock;
    // The 250 ms are an exact quarter second, so the fraction survives conversion to a double and
    // shows whether dates keep more than whole seconds.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'800'000'000'250, Qt::UTC);
    QString root;
};

TEST_F(SubProjectStoreTest, LoadsTheStoredListWithItsFirstEntryActive)
{
    {
        SubProjectStore empty;
        EXPECT_TRUE(empty.subProjects().isEmpty());
        EXPECT_FALSE(empty.activeSubProject().has_value());
        // With no active entry, the tree falls back to the projects root.
        EXPECT_EQ(empty.treeRootPath(), root);
    }
    const QString orbit = project("Orbit");
    const QString lumen = project("Lumen");
    {
        SubProjectStore writer;
        writer.record("Orbit", orbit, "apple_app");
        // Lumen becomes 1.5 s newer than Orbit, which also gives the saved date a fraction to
        // check.
        clock.clock().advance(std::chrono::milliseconds(1500));
        writer.record("Lumen", lumen, "python_server");
    }
    const QJsonArray stored = QJsonDocument::fromJson(SubProjectStore::storedList.value()).array();
    ASSERT_EQ(stored.size(), 2);
    const QJsonObject first = stored.at(0).toObject();
    EXPECT_EQ(first.keys(), (QStringList{"createdAt", "name", "path", "type"}));
    // The entry recorded last stands first in the saved list.
    EXPECT_EQ(first.value("path").toString(), lumen);
    EXPECT_DOUBLE_EQ(first.value("createdAt").toDouble(), DateCodec::toReferenceSeconds(now) + 1.5);

    SubProjectStore reader;
    EXPECT_EQ(names(reader), (QStringList{"Lumen", "Orbit"}));
    ASSERT_TRUE(reader.activeSubProject().has_value());
    // The saved fields do not say which entry was active; the reader takes the first one, which
    // here is also the one recorded last.
    EXPECT_EQ(*reader.activeSubProject(), reader.subProjects().first());
    EXPECT_EQ(reader.runState(), SubProjectRunState::idle());
    EXPECT_TRUE(reader.runLog().isEmpty());
}

// In the last sample only the second entry is broken, as it has no type, yet the sound first entry
// is dropped with it: the list is accepted whole or not at all.
TEST_F(SubProjectStoreTest, AnUndecodableStoredListLoadsEmpty)
{
    for (const QByteArray& bytes :
         {QByteArray("not json"), QByteArray(R"({"name":"A","path":"/a","type":"x","createdAt":1})"),
          QByteArray(R"([{"name":"A","path":"/a","type":"x","createdAt":1},{"name":"B","path":"/b","createdAt":2}])")}) {
        SubProjectStore::storedList.set(bytes);
        SubProjectStore store;
        EXPECT_TRUE(store.subProjects().isEmpty()) << bytes.toStdString();
        EXPECT_FALSE(store.activeSubProject().has_value());
    }
}

TEST_F(SubProjectStoreTest, RunStatesCompareMessagesOnlyWhenFailed)
{
    EXPECT_EQ(SubProjectRunState(), SubProjectRunState::idle());
    EXPECT_EQ(SubProjectRunState::failed("a"), SubProjectRunState::failed("a"));
    EXPECT_NE(SubProjectRunState::failed("a"), SubProjectRunState::failed("b"));
    // An empty message does not make a failure equal to idle, since the states themselves are
    // compared as well.
    EXPECT_NE(SubProjectRunState::failed(""), SubProjectRunState::idle());
    EXPECT_NE(SubProjectRunState::building(), SubProjectRunState::running());
}

// Which folders the scan lists and with which kind: "win" anywhere in the name wins.
TEST_F(SubProjectStoreTest, ScanListsBuildableFoldersWithTheirKind)
{
    struct Case {
        QString name;
        QStringList entries;
        QString kind; // empty: not listed
    };
    // Name and contents both count. Winter and Darwin are Windows projects by the letters "win",
    // although their contents alone would give apple_app as for Orbit and Harbor. Quill shows that
    // a Windows folder outranks project.yml, while Ledger, with a plain file called Windows, is
    // not listed.
    const QList<Case> cases{
        {"Orbit", {"project.yml"}, "apple_app"},
        {"Harbor", {"Harbor.xcodeproj/"}, "apple_app"},
        {"Winter", {"project.yml"}, "windows_csharp"},
        {"Darwin", {"Darwin.xcodeproj/"}, "windows_csharp"},
        {"Lumen", {"Lumen.csproj"}, "windows_csharp"},
        {"Quill", {"Windows/", "project.yml"}, "windows_csharp"},
        {"Kettle", {"requirements.txt"}, "python_server"},
        {"VoiceMemo", {"project.yml"}, "voice_recorder_pro"},
        {"Compass", {"index.html"}, ""},
        {"Ledger", {"Windows"}, ""},
        {".Hidden", {"project.yml"}, ""},
        {"Two Words", {"project.yml"}, ""},
        {"AnimationApp4", {"project.yml"}, ""},
    };
    for (const Case& c : cases)
        project(c.name, c.entries);
    writeFile(root + "/Loose.xcodeproj");

    SubProjectStore store;
    store.refreshFromDisk();
    // Looking up a name that was not listed yields an empty string, so the rows with an empty kind
    // are checked by the same comparison as the others.
    QMap<QString, QString> kinds;
    for (const SubProjectEntry& entry : store.subProjects()) {
        kinds.insert(entry.name, entry.type);
        EXPECT_EQ(entry.path, root + "/" + entry.name);
    }
    for (const Case& c : cases)
        EXPECT_EQ(kinds.value(c.name), c.kind) << c.name.toStdString();
    EXPECT_EQ(storedNames(), names(store));
}

TEST_F(SubProjectStoreTest, RefreshKeepsDatesAndOrdersNewestFirst)
{
    project("Orbit", {"project.yml"}, 1'700'000'000);
    project("Lumen", {"project.yml"}, 1'700'000'500);
    // The oldest folder of the three, but recorded below at the clock's time of 1'800'000'000,
    // which puts it first in the list.
    const QString harbor = project("Harbor", {"project.yml"}, 1'600'000'000);

    SubProjectStore store;
    store.record("Harbor Renamed", harbor, "custom_kind");
    store.refreshFromDisk();
    EXPECT_EQ(names(store), (QStringList{"Harbor", "Lumen", "Orbit"}));
    const SubProjectEntry recorded = store.subProjects().first();
    EXPECT_EQ(recorded.type, "apple_app") << "the scan names and types a recorded folder it finds";
    EXPECT_EQ(recorded.createdAt, now) << "but keeps the recorded date";
    EXPECT_EQ(store.subProjects().at(1).createdAt, unix(1'700'000'500));

    // Touching the folders later changes nothing: a listed folder keeps its first date.
    setDate(root + "/Orbit", 1'900'000'000);
    // A folder new to the list takes its own date. 1'650'000'000 is older than the other entries'
    // dates, so Compass goes last.
    project("Compass", {"requirements.txt"}, 1'650'000'000);
    store.refreshFromDisk();
    EXPECT_EQ(names(store), (QStringList{"Harbor", "Lumen", "Orbit", "Compass"}));
    // Orbit would lead with 1'900'000'000 if the refresh read the folder's date again.
    EXPECT_EQ(store.subProjects().at(2).createdAt, unix(1'700'000'000));
}

TEST_F(SubProjectStoreTest, ExcludedFoldersLeaveAtTheNextRefresh)
{
    const QString orbit = project("Orbit");
    project("Lumen");
    // This folder lies outside the scanned root, so it enters the list through record(); the
    // refresh then keeps it because it exists.
    const QString elsewhere = ProjectDiscovery::duziveProjectsRoot() + "/Harbor";
    makeDir(elsewhere);

    SubProjectStore store;
    store.record("Harbor", elsewhere, "apple_app");
    store.refreshFromDisk();
    EXPECT_EQ(store.subProjects().size(), 3);

    // Upper-cases the folder name while keeping the root as written, giving …/ORBIT for …/Orbit,
    // so the exclusion has to match regardless of case.
    ProjectDiscovery::excludeFromScan(orbit.toUpper().replace(root.toUpper(), root));
    ProjectDiscovery::excludeFromScan(elsewhere);
    store.refreshFromDisk();
    EXPECT_EQ(names(store), QStringList{"Lumen"});
    // Exclusion affects the list alone; the folder stays on disk.
    EXPECT_TRUE(QFileInfo(orbit).isDir());
}

TEST_F(SubProjectStoreTest, NameTwinsAreBothScannedButPrunedToOne)
{
    project("Lumen", {"project.yml"}, 1'700'000'000);
    project("Lu-men", {"project.yml"}, 1'700'000'000);

    SubProjectStore store;
    store.refreshFromDisk();
    EXPECT_EQ(store.subProjects().size(), 2);

    // Same location and date: the longer path stays.
    EXPECT_EQ(store.pruneMissing(), 1);
    EXPECT_EQ(names(store), QStringList{"Lu-men"});
    EXPECT_EQ(storedNames(), QStringList{"Lu-men"});

    store.refreshFromDisk();
    // Pruning did not exclude the dropped twin, and its folder still exists, so the next scan
    // lists it again.
    EXPECT_EQ(store.subProjects().size(), 2);
}

TEST_F(SubProjectStoreTest, PruningPrefersTheExistingThenTheBetterPlacedThenTheNewerEntry)
{
    const QString inProjects = project("Orbit");
    const QString inSupport = ProjectDiscovery::duziveProjectsRoot() + "/orbit";
    makeDir(inSupport);
    const QString elsewhere = DuziveInstallLayout::dataRoot() + "/ORBIT";
    makeDir(elsewhere);

    struct Case {
        const char* what;
        QStringList paths; // recorded in this order, one second apart
        QString kept;
    };
    // In the first two rows the better placed path is recorded first and is therefore the older
    // one, which shows that place counts before date. The third row has two folders inside the
    // same project, so the second, one second newer, wins.
    const QList<Case> cases{
        {"projects folder beats support folder", {inProjects, inSupport}, inProjects},
        {"support folder beats elsewhere", {inSupport, elsewhere}, inSupport},
        {"same place: the newer", {inProjects + "/../Orbit/A", inProjects + "/B"}, inProjects + "/B"},
    };
    makeDir(inProjects + "/A");
    makeDir(inProjects + "/B");
    for (const Case& c : cases) {
        SubProjectStore store;
        // A new store loads what the previous row saved, so the list is emptied first; a leftover
        // entry named Orbit would join the merge.
        store.setSubProjects({});
        for (const QString& path : c.paths) {
            clock.clock().advance(std::chrono::seconds(1));
            store.record("Orbit", path, "apple_app");
        }
        EXPECT_EQ(store.pruneMissing(), 1) << c.what;
        ASSERT_EQ(store.subProjects().size(), 1) << c.what;
        // The first path of the last row contains "/../", and entries hold normalised paths, so
        // the expected path goes through the same normalisation.
        EXPECT_EQ(store.subProjects().first().path, WorkspaceBoundaryGuard::normalizeWorkspacePath(c.kept)) << c.what;
    }
}

TEST_F(SubProjectStoreTest, ActivateWithoutListing)
{
    const QString orbit = project("Orbit");
    // README.md alone does not make a folder buildable, yet activate() accepts it.
    const QString winter = project("Winter", {"README.md"});
    SubProjectStore store;
    store.record("Orbit", orbit, "apple_app");
    // Activating a folder that does not exist leaves the active entry as it was.
    store.activate(root + "/Missing");
    EXPECT_EQ(store.activeSubProject()->path, orbit);

    clock.clock().advance(std::chrono::seconds(5));
    store.activate(root + "/./Winter");
    // For an unlisted folder the entry is made up on the spot: the name from the folder, the kind
    // from the "win" in it, and the date from the clock, 5 s on, rather than the folder's own
    // 1'700'000'000.
    const SubProjectEntry expected{"Winter", winter, "windows_csharp", now.addSecs(5)};
    EXPECT_EQ(store.activeSubProject(), std::optional(expected));
    // The active entry need not be in the list: Winter is neither added nor saved.
    EXPECT_EQ(names(store), QStringList{"Orbit"});
    EXPECT_EQ(storedNames(), QStringList{"Orbit"});

    store.activate(orbit);
    EXPECT_EQ(store.activeSubProject()->name, "Orbit");
}

TEST_F(SubProjectStoreTest, RemovingTheActiveEntryActivatesTheFirstRemaining)
{
    const QString orbit = project("Orbit");
    const QString lumen = project("Lumen");
    SubProjectStore store;
    store.record("Orbit", orbit, "apple_app");
    store.record("Lumen", lumen, "apple_app");
    ASSERT_EQ(store.activeSubProject()->path, lumen);

    // Other letter case and a trailing slash still find the entry, as the path is normalised and
    // compared regardless of case.
    store.removeFromList(root + "/LUMEN/");
    EXPECT_EQ(names(store), QStringList{"Orbit"});
    EXPECT_EQ(store.activeSubProject()->path, orbit);
    EXPECT_TRUE(QFileInfo(lumen).isDir());
    // Removing is weaker than excluding: the folder stays on disk and is not barred from later
    // scans.
    EXPECT_FALSE(ProjectDiscovery::isExcludedFromScan(lumen));

    store.removeFromList(orbit);
    EXPECT_TRUE(store.subProjects().isEmpty());
    EXPECT_FALSE(store.activeSubProject().has_value());
    // An emptied list is saved as an empty array, so the removal lasts.
    EXPECT_EQ(SubProjectStore::storedList.value(), QByteArray("[]"));
}

TEST_F(SubProjectStoreTest, PruningAfterEverythingWasDeletedResetsTheRunState)
{
    const QString orbit = project("Orbit");
    const QString lumen = project("Lumen");
    SubProjectStore store;
    store.record("Orbit", orbit, "apple_app");
    store.record("Lumen", lumen, "apple_app");
    store.setRunState(SubProjectRunState::failed("exit 1"));
    store.setRunLog("log");

    QDir(lumen).removeRecursively();
    // The missing folder was the active one, so Orbit takes over, and the run state and log are
    // not cleared.
    EXPECT_EQ(store.pruneMissing(), 1);
    EXPECT_EQ(store.activeSubProject()->path, orbit);
    EXPECT_EQ(store.runState(), SubProjectRunState::failed("exit 1")) << "another entry is active";

    QDir(orbit).removeRecursively();
    EXPECT_EQ(store.pruneMissing(), 1);
    EXPECT_TRUE(store.subProjects().isEmpty());
    EXPECT_FALSE(store.activeSubProject().has_value());
    // Once no entry is left to be active, the state goes back to idle and the log is emptied.
    EXPECT_EQ(store.runState(), SubProjectRunState::idle());
    EXPECT_TRUE(store.runLog().isEmpty());
    EXPECT_EQ(SubProjectStore::storedList.value(), QByteArray("[]"));
    EXPECT_EQ(store.pruneMissing(), 0);
}

TEST_F(SubProjectStoreTest, AnActiveFolderThatExistsStaysActiveWhenUnlisted)
{
    const QString orbit = project("Orbit");
    SubProjectStore store;
    store.record("Orbit", orbit, "apple_app");
    store.removeFromList(orbit);
    store.activate(orbit);
    // The list is already empty, but the active folder still exists. Pruning therefore keeps it
    // active: a missing folder ends the activation, not a missing list entry.
    store.pruneMissing();
    EXPECT_EQ(store.activeSubProject()->path, orbit);
}

TEST_F(SubProjectStoreTest, RecordingAListedFolderMovesItToTheFront)
{
    const QString orbit = project("Orbit", {"project.yml"}, 1'700'000'000);
    project("Lumen", {"project.yml"}, 1'700'000'500);
    SubProjectStore store;
    store.refreshFromDisk();
    ASSERT_EQ(names(store), (QStringList{"Lumen", "Orbit"}));

    // The trailing slash does not make a second entry: the path is recognised as the listed Orbit.
    // Name, type and date are replaced, and the entry becomes active.
    store.record("Orbit Pro", root + "/Orbit/", "python_server");
    EXPECT_EQ(names(store), (QStringList{"Orbit Pro", "Lumen"}));
    const SubProjectEntry expected{"Orbit Pro", orbit, "python_server", now};
    EXPECT_EQ(store.subProjects().first(), expected);
    EXPECT_EQ(store.activeSubProject(), std::optional(expected));
    EXPECT_EQ(storedNames(), names(store));
}

// A projects root that cannot be listed keeps the folders that still exist; a root that
// is gone leaves nothing of what lay inside it.
TEST_F(SubProjectStoreTest, UnlistableRootKeepsWhatStillExists)
{
    const QString orbit = project("Orbit");
    const QString outside = ProjectDiscovery::duziveProjectsRoot() + "/Harbor";
    makeDir(outside);
    SubProjectStore store;
    // The scan finds Orbit alone; Harbor lies outside the root and is recorded afterwards, at the
    // later clock time, so it comes first.
    store.refreshFromDisk();
    store.record("Harbor", outside, "apple_app");
    ASSERT_EQ(store.subProjects().size(), 2);

    if (::geteuid() != 0) { // the superuser lists any folder
        // Mode 0300 leaves write and search but no read permission: the folder's names cannot be
        // listed, while a known path inside can still be reached. That is how Orbit is found to
        // exist.
        ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0300), 0);
        store.refreshFromDisk();
        ::chmod(QFile::encodeName(root).constData(), 0755);
        EXPECT_EQ(names(store), (QStringList{"Harbor", "Orbit"}));
    }

    ASSERT_TRUE(QDir(root).removeRecursively());
    // The root's path now names a plain file, so there is nothing to scan and Orbit is gone.
    // Harbor lies under the support root and is untouched.
    writeFile(root, "not a folder");
    store.refreshFromDisk();
    EXPECT_EQ(names(store), QStringList{"Harbor"});
    EXPECT_EQ(storedNames(), QStringList{"Harbor"});

    QDir(outside).removeRecursively();
    store.refreshFromDisk();
    EXPECT_TRUE(store.subProjects().isEmpty());
    EXPECT_EQ(SubProjectStore::storedList.value(), QByteArray("[]"));
}

} // namespace
