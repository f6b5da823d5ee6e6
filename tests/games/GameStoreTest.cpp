/*
 * Drives a GameStore against a temporary games folder and checks what a user would see: the list
 * of projects, the status line, the dialogs asked and the files left on disk. Actions return a
 * task. A test may read the first status before any event runs, then passes the task to finish(),
 * which turns the event loop until it is ready, and only then checks the result. Document requests
 * go to a recording generator that may run on another thread, so its list is guarded by a lock and
 * is polled rather than read once.
 */
#include "PlayFixture.h"
#include "platform/NotificationHub.h"
#include "services/docs/ProjectDocStore.h"
#include "services/foundation/PermissionWatcher.h"
#include "services/games/GameROMStudio.h"
#include "services/games/GameScaffolder.h"
#include "services/games/GameStore.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "support/EventLoopWait.h"
#include "support/ScriptedDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using GameProject = GameStore::GameProject;

// Gives every test a fresh store, scripted dialogs and a recorder in place of the real document
// generator.
class GameStoreTest : public PlayFixture {
protected:
    void SetUp() override
    {
        // The base goes first here and last in TearDown, so the generator is installed and removed
        // while the base environment is up.
        PlayFixture::SetUp();
        // The lambda captures this fixture while the doc store is shared by the whole process, so
        // TearDown has to remove it before the fixture is destroyed.
        ProjectDocStore::shared().setGenerator([this](const QString& path, const std::optional<QString>&) {
            std::lock_guard guard(docsLock);
            docsFor.append(path);
            return ProjectDocResult{};
        });
    }
    void TearDown() override
    {
        // An empty generator drops the captured fixture pointer, so a later test's requests cannot
        // write into a destroyed list.
        ProjectDocStore::shared().setGenerator({});
        PlayFixture::TearDown();
    }

    QStringList docs() const
    {
        // Returns a copy made under the lock, so callers can compare it while further requests are
        // still being recorded.
        std::lock_guard guard(docsLock);
        return docsFor;
    }

    // Runs one of the store's actions to its end.
    template <typename Task>
    void finish(Task task)
    {
        // The assertion returns from finish() only. After a 120 second timeout the test is marked
        // failed, yet its body carries on with the next line.
        ASSERT_TRUE(processEventsUntil([&] { return task.isReady(); }, std::chrono::seconds(120)));
    }

    // The display names in list order. A name may come from the manifest, so it can differ from
    // the folder's name.
    QStringList names() const
    {
        QStringList listed;
        for (const GameProject& project : store.projects())
            listed.append(project.name);
        return listed;
    }

    GameStore store;
    // Guards docsFor. It is mutable because docs() is const and still has to lock it.
    mutable std::mutex docsLock;
    QStringList docsFor;
    ScriptedDialogs::Scope dialogs;
};

TEST_F(GameStoreTest, ListsFoldersInDescendingCodePointOrder)
{
    store.reloadFromDisk();
    EXPECT_TRUE(QFileInfo(games).isDir()); // made when missing
    EXPECT_TRUE(store.projects().isEmpty());

    ASSERT_TRUE(writeTestFile(games + "/notes.txt", "a plain file is no game"));
    store.reloadFromDisk();
    EXPECT_TRUE(store.projects().isEmpty());

    // Four first letters fix the order: g (0x67), a (0x61), B (0x42) and the dot (0x2E). A
    // case-blind sort would put Beta between gamma and alpha, and a listing that skips hidden
    // folders would lose the last one.
    for (const char* folder : {"alpha", "Beta", "gamma", ".hidden"})
        QDir().mkpath(games + "/" + folder);
    ASSERT_TRUE(writeTestFile(games + "/Beta/.duzive-game.json", R"({"engine":"pacman","name":"Beta Run","genre":"maze"})"));
    store.reloadFromDisk();
    EXPECT_EQ(names(), (QStringList{"gamma", "alpha", "Beta Run", ".hidden"}));
    const GameProject beta = store.projects().at(2);
    // The manifest's values are taken as written: the engine stays "pacman" and the name replaces
    // the folder's "Beta". The first two fields are both the folder's path.
    EXPECT_EQ(beta, (GameProject{games + "/Beta", games + "/Beta", "pacman", "Beta Run", "maze"}));
    // Without a manifest the name falls back to the folder's, the genre is empty and the engine is
    // the detected one, web_3d for an empty folder.
    EXPECT_EQ(store.projects().at(0), (GameProject{games + "/gamma", games + "/gamma", "web_3d", "gamma", ""}));
}

TEST_F(GameStoreTest, DetectsTheEngineOfAFolderWithoutManifest)
{
    struct Case {
        const char* label;
        QStringList files;
        const char* engine;
    };
    // Several rows hold the marks of two engines to pin which wins: build_rom.sh over
    // project.godot, pacman.js over main.py, main.py over project.yml. A .csproj counts only
    // directly in the folder, and web_3d is the answer when nothing matches.
    const Case cases[] = {
        {"rom beats godot", {"build_rom.sh", "project.godot"}, "nes_rom_studio"},
        {"pacman", {"pacman.js", "main.py"}, "pacman_2d"},
        {"godot", {"project.godot"}, "godot_3d"},
        {"pygame", {"main.py", "project.yml"}, "2d_game"},
        {"scenekit", {"project.yml"}, "swift_3d"},
        {"csharp", {"Program.cs", "Fort.csproj"}, "windows_csharp"},
        {"csproj in a subfolder only", {"Program.cs", "sub/Fort.csproj"}, "web_3d"},
        {"unity", {"Assets/Scripts/PlayerController.cs"}, "unity_3d"},
        {"page", {"index.html"}, "web_3d"},
        {"empty", {}, "web_3d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The label doubles as the folder name, so labels must stay unique or one case would see
        // another's files.
        const QString folder = testHome.path(QString("detect/%1").arg(c.label));
        QDir().mkpath(folder);
        // The files are empty, so the result can rest only on their names and places.
        for (const QString& file : c.files)
            ASSERT_TRUE(writeTestFile(folder + "/" + file, ""));
        EXPECT_EQ(GameStore::detectEngine(folder), c.engine);
    }
}

TEST_F(GameStoreTest, TheSelectedCardDecidesTheTemplateWhateverTheIdeaSays)
{
    // Ideas whose words once swapped in another engine ("space" holds "pac", "zones"
    // holds "nes").
    const struct {
        const char* card;
        const char* idea;
        const char* fileOfTheCard;
        const char* fileOfAnother;
    } cases[] = {
        {"web_3d", "pac-man maze chase", "game.js", "pacman.js"},
        {"web_3d", "space shooter", "game.js", "pacman.js"},
        {"pacman_2d", "kart racer in 2D", "pacman.js", "game.js"},
        {"2d_game", "asteroid zones", "main.py", "build_rom.sh"},
    };
    for (const auto& c : cases) {
        // Clears the game of the previous round, since the check below expects exactly one
        // project.
        QDir(games).removeRecursively();
        auto task = store.create(c.card, "Arcade", c.idea);
        // Read before the event loop runs, so create() must set this status itself and not leave
        // it to the background work.
        EXPECT_TRUE(store.status().startsWith(QString("Building ") + c.card + " project ")) << store.status().toStdString();
        finish(std::move(task));
        ASSERT_EQ(store.projects().size(), 1) << c.idea;
        const GameProject game = store.projects().first();
        EXPECT_EQ(game.engine, c.card) << c.idea;
        EXPECT_TRUE(QFileInfo::exists(game.path + "/" + c.fileOfTheCard)) << c.idea;
        // The card's own file would not be enough: the other template's file must be absent too,
        // which shows that the idea's words added nothing.
        EXPECT_FALSE(QFileInfo::exists(game.path + "/" + c.fileOfAnother)) << c.idea;
    }
}

TEST_F(GameStoreTest, CreateShowsItsWorkAndAsksForDocsOnlyWhenReady)
{
    // The expected name is worked out by the sanitizer from the typed name and from name and idea
    // joined, so the status checks below do not repeat its rules.
    const QString name = ProjectNameSanitizer::sanitize("Speedy", QString("Speedy kart racer"));
    QList<bool> working;
    // The connection lasts for the rest of the test, so later actions append to this list as well.
    // It is compared right after the first action, when it must hold one true and one false.
    QObject::connect(&store, &GameStore::isWorkingChanged, [&] { working.append(store.isWorking()); });
    auto task = store.create("godot_3d", "Speedy", "kart racer");
    EXPECT_TRUE(store.isWorking());
    EXPECT_EQ(store.status(), "Building godot_3d project " + name + "…");
    finish(std::move(task));
    EXPECT_FALSE(store.isWorking());
    EXPECT_EQ(working, (QList<bool>{true, false}));
    EXPECT_EQ(store.status(), "Game ready — ▶ Play · Build ROM · Windows · Docs auto-generated");
    ASSERT_EQ(store.projects().size(), 1);
    const GameProject game = store.projects().first();
    EXPECT_EQ(game.engine, "godot_3d");
    // The full-stack game: its Windows companion game and port.
    EXPECT_TRUE(QFileInfo::exists(game.path + "/" + GameScaffolder::folderName(name) + "Win"));
    EXPECT_TRUE(deliverables->calls().contains("port " + game.path));
    // The request may reach the generator after the create task has ended, so it is polled for.
    EXPECT_TRUE(processEventsUntil([&] { return docs().contains(game.path); }));

    finish(store.create("pacman_2d", "Chomp", "maze"));
    EXPECT_EQ(store.status(), "Game ready — ▶ Play · Build ROM · Windows · Docs auto-generated");
    EXPECT_EQ(store.projects().size(), 2);
    // Each listed game is asked for again; those requests end on the pool, so wait for
    // them before counting what the failing scaffold adds.
    EXPECT_TRUE(processEventsUntil([&] { return docs().size() == 3; })) << docs().join(' ').toStdString();

    // A scaffold that fails is the status, cut, and asks for no documents.
    const QStringList docsBefore = docs();
    // The name alone is 400 characters, more than the 300 allowed for the status below.
    auto failing = store.create("cryengine", QString(400, 'x'), "farming");
    EXPECT_TRUE(store.status().startsWith("Building cryengine project ")) << store.status().toStdString();
    finish(std::move(failing));
    EXPECT_TRUE(store.status().startsWith("Error: unknown game engine 'cryengine'.")) << store.status().toStdString();
    EXPECT_LE(store.status().size(), 300);
    // Gives anything already queued a chance to run, so that a stray document request would show
    // up in the comparison.
    QCoreApplication::processEvents();
    EXPECT_EQ(docs(), docsBefore);
}

TEST_F(GameStoreTest, ActionsReportThroughTheStatus)
{
    ASSERT_TRUE(GameScaffolder::scaffold("unity", "Tower", "strategy", games).text.startsWith("✅"));
    ASSERT_TRUE(GameROMStudio::scaffoldNewProject("Pixel", "NES game", games).text.startsWith("✅"));
    store.reloadFromDisk();
    const QString tower = games + "/Tower";
    const QString pixel = games + "/" + GameROMStudio::romFolderName("Pixel");

    // Play reads the manifest again: the engine stored in the list is out of date.
    GameProject stale{tower, tower, "pacman_2d", "Tower", "strategy"};
    // The list entry says pacman_2d while the manifest on disk says unity. The Unity Hub message
    // below can only come from the manifest.
    auto playing = store.play(stale);
    EXPECT_EQ(store.status(), "Launching game…");
    EXPECT_TRUE(store.isWorking());
    finish(std::move(playing));
    EXPECT_TRUE(store.status().startsWith("Unity projects require Unity Hub")) << store.status().toStdString();
    EXPECT_FALSE(store.isWorking());

    const GameProject rom{pixel, pixel, "nes_rom_studio", "Pixel", "NES game"};
    auto building = store.buildROM(rom);
    EXPECT_EQ(store.status(), "Building ROM…");
    finish(std::move(building));
    // Only the start is compared, as more text may follow the path. The whole status is held to
    // 500 characters.
    EXPECT_TRUE(store.status().startsWith("✅ ROM build succeeded → " + pixel + "/build/game.nes")) << store.status().toStdString();
    EXPECT_LE(store.status().size(), 500);

    auto debugging = store.debugROM(rom);
    EXPECT_EQ(store.status(), "Debug session…");
    finish(std::move(debugging));
    EXPECT_TRUE(store.status().startsWith("✅ Debug session started")) << store.status().toStdString();

    auto porting = store.deployWindowsPort(rom);
    EXPECT_EQ(store.status(), "Generating Windows port for Pixel…");
    finish(std::move(porting));
    EXPECT_EQ(store.status(), "✅ Windows MAUI scaffold ready → " + pixel + "/Windows");
}

// The children of this process that have ended and were not collected.
QStringList zombieChildren()
{
    // Reads the state and parent of each process from Linux's /proc. Directories without a
    // readable stat file, and processes that vanish during the walk, are skipped.
    QStringList zombies;
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(stat.readAll());
        // The command name stands in parentheses and may itself hold spaces or parentheses, so the
        // split starts after the last one. For "4242 (xdg open) Z 4200" the close is at 14, the
        // rest is "Z 4200", and the fields are the state Z and the parent 4200.
        const qsizetype close = text.lastIndexOf(u')');
        const QStringList fields = text.mid(close + 2).split(u' ');
        // A text without a closing parenthesis gives close = -1 and is dropped here. The parent
        // check keeps other programs' zombies out of the result.
        if (close > 0 && fields.size() > 1 && fields[0] == QLatin1String("Z") && fields[1] == self)
            zombies << text.left(close + 1);
    }
    return zombies;
}

TEST_F(GameStoreTest, ATypedNameKeepsItsCaseAndPlayLeavesNoZombieOpener)
{
    finish(store.create("pacman_2d", "MyGame", "maze"));
    ASSERT_EQ(store.status(), "Game ready — ▶ Play · Build ROM · Windows · Docs auto-generated");
    ASSERT_EQ(names(), QStringList{"MyGame"});
    const GameProject game = store.projects().first();
    EXPECT_EQ(QFileInfo(game.path).fileName(), "MyGame");

    finish(store.play(game));
    EXPECT_TRUE(store.status().startsWith("✅ Game server http://127.0.0.1:")) << store.status().toStdString();
    ASSERT_EQ(openers->calls(1).size(), 1);
    EXPECT_TRUE(openers->calls().first().startsWith("xdg-open: http://127.0.0.1:"));
    // The opener has handed the page over and exited; the studio collects it.
    EXPECT_TRUE(processEventsUntil([&] {
        // Each poll moves the test clock on by 100 ms, so work that waits on that clock can come
        // due while the loop turns.
        clockScope.clock().advance(std::chrono::milliseconds(100));
        return zombieChildren().isEmpty();
    })) << zombieChildren().join(' ').toStdString();
}

TEST_F(GameStoreTest, DeletesOnlyWhatTheUserConfirms)
{
    for (const char* folder : {"One", "Two", "Three"})
        QDir().mkpath(games + "/" + folder + "/src");
    ASSERT_TRUE(writeTestFile(games + "/readme.txt", "not a game"));
    store.reloadFromDisk();
    // In descending order the list is Two, Three, One, so index 1, the second entry, is the folder
    // Three.
    const GameProject two = store.projects().at(1);
    ASSERT_EQ(two.name, "Three");

    // The answer is scripted before the action starts, because the question is asked while
    // finish() turns the loop. A refusal must leave both the folder and the list as they were.
    dialogs->answerQuestion(false);
    finish(store.deleteProject(two));
    ASSERT_EQ(dialogs->asked().size(), 1);
    EXPECT_EQ(dialogs->asked().first().title, "Delete “Three”?");
    EXPECT_EQ(dialogs->asked().first().message, "Permanently removes:\n" + two.path);
    EXPECT_EQ(dialogs->asked().first().buttons, (QStringList{"Delete", "Cancel"}));
    EXPECT_TRUE(QFileInfo::exists(two.path));
    EXPECT_EQ(store.projects().size(), 3);

    dialogs->answerQuestion(true);
    finish(store.deleteProject(two));
    EXPECT_FALSE(QFileInfo::exists(two.path));
    EXPECT_EQ(names(), (QStringList{"Two", "One"}));
    EXPECT_EQ(store.status(), "Deleted Three");

    // Forgets the two questions about Three, so that the size check below counts the new one
    // alone.
    dialogs->clearAsked();
    dialogs->answerQuestion(false);
    finish(store.deleteAllGames());
    ASSERT_EQ(dialogs->asked().size(), 1);
    EXPECT_EQ(dialogs->asked().first().title, "Delete all 2 games?");
    EXPECT_EQ(dialogs->asked().first().message, "Removes everything in " + games);
    EXPECT_EQ(dialogs->asked().first().buttons, (QStringList{"Delete All", "Cancel"}));
    EXPECT_EQ(store.projects().size(), 2);

    dialogs->answerQuestion(true);
    finish(store.deleteAllGames());
    EXPECT_TRUE(store.projects().isEmpty());
    EXPECT_EQ(store.status(), "All games deleted");
    // The plain file was never listed as a game, so it outlives the deletion of all games.
    EXPECT_EQ(QDir(games).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"readme.txt"});

    // Nothing listed: nothing asked.
    dialogs->clearAsked();
    finish(store.deleteAllGames());
    EXPECT_TRUE(dialogs->asked().isEmpty());
}

TEST_F(GameStoreTest, AFailedDeleteKeepsTheGameAndSaysWhere)
{
    QDir().mkpath(games + "/Stuck");
    const QString locked = games + "/Stuck/locked.txt";
    ASSERT_TRUE(writeTestFile(locked, "x"));
    // Even the superuser cannot remove an immutable file.
    if (QProcess::execute("chattr", {"+i", locked}) != 0)
        GTEST_SKIP() << "chattr +i is not available here";
    store.reloadFromDisk();
    dialogs->answerQuestion(true);
    finish(store.deleteProject(store.projects().first()));
    // Lifts the flag before any check, so the folder can be removed again however the checks turn
    // out.
    QProcess::execute("chattr", {"-i", locked});
    EXPECT_TRUE(store.status().startsWith("Delete failed: ")) << store.status().toStdString();
    // What stands between the prefix and this ending is left open, but the user must be told the
    // exact folder to delete by hand.
    EXPECT_TRUE(store.status().endsWith("\nYou can delete manually in Files:\n" + games + "/Stuck"));
    EXPECT_EQ(names(), QStringList{"Stuck"});
}

TEST_F(GameStoreTest, ReloadsWhenPermissionIsRestored)
{
    // Lists the empty folder first. Later is then created without telling the store, so it can
    // only appear through a reload set off by the notification.
    store.reloadFromDisk();
    QDir().mkpath(games + "/Later");
    NotificationHub::shared().post(PermissionWatcher::kPermissionRestored);
    EXPECT_TRUE(processEventsUntil([&] { return names() == QStringList{"Later"}; }));
}

} // namespace
