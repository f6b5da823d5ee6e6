/*
 * Plays scaffolded games through the same build call for each engine and checks the answer text
 * together with its effects: servers, opened pages, started editors and written files. A test
 * scaffolds a game into a folder, changes the surroundings with fake programs, occupied ports or
 * removed files, and then plays it. Web games are followed from the play answer to the port
 * serving the folder and on to a real fetch. The process registry shows which children were
 * started and which are still alive. The last test leaves playing aside and checks the level files
 * that are added to a game.
 */
#include "PlayFixture.h"
#include "platform/LocalAddress.h"
#include "platform/PlatformPaths.h"
#include "platform/ProcessRunner.h"
#include "platform/Utf8File.h"
#include "services/games/GameLevel.h"
#include "services/games/GamePageOpener.h"
#include "services/games/GameROMStudio.h"
#include "services/games/GameScaffolder.h"
#include "support/EventLoopWait.h"
#include "support/LoopbackListener.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace {

// Has to match the range the play itself uses. The port tests compute a folder's preferred port
// from it and occupy that port beforehand; with another range they would block a port the play
// never tries.
constexpr PreviewServers::PortRange kWebPorts{8765, 400};

class GamePlayTest : public PlayFixture {
protected:
    // Scaffolds a game and returns its folder, worked out from the name and not read from the
    // report. A failed scaffold is recorded but does not stop the caller, which still gets the
    // path.
    QString scaffolded(const QString& engine, const QString& name)
    {
        const QString report = GameScaffolder::scaffold(engine, name, "arcade", games).text;
        EXPECT_TRUE(report.startsWith("✅")) << report.toStdString();
        return games + "/" + GameScaffolder::folderName(name);
    }

    // Hands the build to the fixture's onWorker() and returns its whole result. The arguments are
    // captured by value, so the task does not depend on the caller's strings.
    static ToolResult played(const QString& engine, const QString& dir)
    {
        return onWorker([engine, dir] { return GameScaffolder::build(engine, dir); });
    }
    static QString play(const QString& engine, const QString& dir) { return played(engine, dir).text; }
};

// A program of another user of the machine, listening on `port` of the loopback address.
class ForeignListener {
public:
    // Returns once the port is taken, so a play started afterwards finds it occupied. If the
    // program cannot start or bind, the constructor reports nothing; alive() tells.
    explicit ForeignListener(quint16 port)
    {
        m_process.start("python3", {"-c",
                                    "import socket,sys,time\n"
                                    "s=socket.socket(); s.bind(('127.0.0.1', int(sys.argv[1]))); s.listen()\n"
                                    "print('ready', flush=True); time.sleep(3600)",
                                    QString::number(port)});
        // "ready" is printed only after listen(), and flushed, because Python holds back output to
        // a pipe and this wait would otherwise run its full ten seconds.
        m_process.waitForReadyRead(10000);
    }
    ~ForeignListener()
    {
        m_process.kill();
        // Waiting for the end makes sure the port is free again before the next test wants it.
        m_process.waitForFinished();
    }
    bool alive() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

// Each row plays one spelling of an engine against a folder prepared to bring out one answer. Keys
// are compared in lower case but otherwise exactly: "Pac-Man" is served, while "pac man" matches
// no entry and gets a folder listing.
TEST_F(GamePlayTest, TheBuildTableChoosesWhatPlaysByTheLowerCasedKey)
{
    const QString pacman = scaffolded("pacman_2d", "Maze");
    const QString web = scaffolded("web_3d", "Orbit");
    const QString unity = scaffolded("unity", "Tower");
    const QString windows = scaffolded("windows_csharp", "Fort");
    const QString scenekit = scaffolded("swift_3d", "Ship");
    // The ROM studio names its own folders, so the scaffolded() helper, which uses
    // GameScaffolder::folderName(), would give the wrong path here.
    const QString rom = games + "/" + GameROMStudio::romFolderName("Pixel");
    ASSERT_TRUE(GameScaffolder::scaffold("nes_rom", "Pixel", "NES game", games).text.startsWith("✅"));
    // An existing folder with nothing in it: the engines that need a project file have to name the
    // missing one.
    const QString bare = games + "/Bare";
    QDir().mkpath(bare);
    ASSERT_TRUE(QFile::remove(web + "/index.html"));
    // A machine without Apple's or Microsoft's tools.
    QFile::remove(testHome.path("openers/bin/xcodegen"));
    // Preconditions of the rows below: with either tool installed, the SDK guide or the failing
    // xcodegen command would not appear.
    ASSERT_TRUE(Executables::find("xcodegen").isEmpty());
    ASSERT_TRUE(Executables::find("dotnet").isEmpty());

    // The install guides are answers; a missing file or a failed command is not ok.
    struct Case {
        const char* engine;
        QString dir;
        // Only the start is compared, since ports and folder listings differ from run to run.
        QString expectedStart;
        bool ok;
    };
    // The project file is looked for before the tool: with no .NET SDK on the machine, the empty
    // folder still answers "missing .csproj", and only the complete Windows project gets the
    // install guide.
    const Case cases[] = {
        {"Pac-Man", pacman, "✅ Game server http://127.0.0.1:", true},
        {"pac man", pacman, "total ", true}, // a space is no "_": the folder is listed
        {"html5_game", pacman, "total ", true},
        {"cryengine", bare, "total ", true},
        {"web_3d", web, "Error: missing index.html in " + web, false},
        {"Godot", bare, "Error: missing project.godot — regenerate this game", false},
        {"unity_3d", unity,
         "Unity projects require Unity Hub — no instant ▶ Play in browser.\n1. Install Unity Hub: https://unity.com/download\n"
         "2. Open this folder as a 3D project in Unity Hub\n3. Or recreate with Web 3D / Pac-Man 2D for instant browser "
         "play\nPath: " + unity,
         true},
        {"windows_game", bare, "Error: missing .csproj — regenerate Windows C# game scaffold", false},
        {"win_csharp", windows,
         ".NET SDK not found on this computer.\nInstall: sudo apt install dotnet-sdk-8.0 (from Microsoft's package repository)\nThen run: cd \"" + windows
             + "\" && dotnet run",
         true},
        {"6502", rom, "✅ ROM preview http://127.0.0.1:", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engine);
        const ToolResult result = played(c.engine, c.dir);
        EXPECT_TRUE(result.text.startsWith(c.expectedStart)) << result.text.toStdString();
        EXPECT_EQ(result.ok, c.ok);
    }

    // xcodegen runs as written and fails as the shell reports it.
    const ToolResult apple = played("scenekit", scenekit);
    EXPECT_FALSE(apple.ok);
    EXPECT_TRUE(apple.text.contains("xcodegen")) << apple.text.toStdString();
    // 127 is the shell's status for a command it cannot find. The marker closes the text, after
    // the shell's own message.
    EXPECT_TRUE(apple.text.endsWith("[exit 127]")) << apple.text.toStdString();
}

// The built-in browser as a test sees it: it shows a page, or refuses with a reason.
class RecordingBuiltInBrowser : public GamePageOpener::BuiltInBrowser {
public:
    // An empty refusal stands for a page that was shown; other text is the reason handed back to
    // the opener.
    explicit RecordingBuiltInBrowser(QString refusal)
        : m_refusal(std::move(refusal))
    {
    }
    QString show(const QString& url, const CancelToken*) override
    {
        // show() may run on the playing thread while the test reads shown() on its own, so both
        // take the lock.
        std::lock_guard lock(m_mutex);
        // Recorded even when the answer is a refusal, so shown() tells whether the browser was
        // asked, not whether it succeeded.
        m_shown.append(url);
        return m_refusal;
    }
    QStringList shown() const
    {
        std::lock_guard lock(m_mutex);
        return m_shown;
    }

private:
    const QString m_refusal;
    // Mutable so that the const shown() can lock it.
    mutable std::mutex m_mutex;
    QStringList m_shown;
};

// The rows go down the chain of fallbacks. With status 0 the built-in browser is registered yet
// never asked; with 3 it is asked and either shows the page or refuses; with 4 and none
// registered, the answer gives both reasons and the address to open by hand.
TEST_F(GamePlayTest, PlayOpensTheGameInTheDesktopsBrowserElseTheBuiltInOneElseSaysWhere)
{
    const QString dir = scaffolded("pacman_2d", "Maze");
    const QString noBrowser = "no browser is set up (xdg-open ended with status 3)";
    const struct {
        const char* way;
        int xdgOpenStatus;
        bool builtInRegistered;
        QString builtInRefusal;
        QString expectedLines; // after "✅ Game server <url>" and the keys' hint
        bool builtInAsked;
    } cases[] = {
        {"the desktop's browser", 0, true, {}, "Opened in the desktop's browser.", false},
        {"the built-in browser", 3, true, {}, "Opened in the built-in browser. Desktop: " + noBrowser + ".", true},
        {"nowhere: the built-in browser refuses", 3, true, "the built-in browser does not run as root.",
         "No browser could be opened: open %1 yourself.\n• Desktop: " + noBrowser
             + ".\n• Built-in: the built-in browser does not run as root.",
         true},
        {"nowhere: the desktop's browser fails and there is no built-in one", 4, false, {},
         "No browser could be opened: open %1 yourself.\n• Desktop: its browser did not open the page (xdg-open "
         "ended with status 4).\n• Built-in: there is none in this build.",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        openers->setExitStatus("xdg-open", c.xdgOpenStatus);
        const auto builtIn = std::make_shared<RecordingBuiltInBrowser>(c.builtInRefusal);
        // A null pointer stands for a build without a built-in browser. The scope object has to
        // live until the play is over, so it is a named variable of the loop body.
        const ScopedService<GamePageOpener::BuiltInBrowser> builtInScope(
            c.builtInRegistered ? builtIn : std::shared_ptr<RecordingBuiltInBrowser>());
        // The fixture's record of opened pages grows over the rows, so each row compares against
        // what was there before.
        const QStringList openedBefore = opened();

        const QString result = play("pacman", dir);
        // The same folder is played in each row, and the port is looked up anew each time instead
        // of being assumed to stay.
        const std::optional<quint16> port = PreviewServers::portServing(dir);
        ASSERT_TRUE(port);
        const QString url = QString("http://127.0.0.1:%1/index.html").arg(*port);
        // replace() changes the string in place and the table is const, hence the copy. Rows
        // without "%1" come through unchanged.
        EXPECT_EQ(result, "✅ Game server " + url + "\nPac-Man: arrow keys\n" + QString(c.expectedLines).replace("%1", url));
        // The desktop is always asked first, and the game is served whoever shows it.
        EXPECT_EQ(opened(), openedBefore + QStringList{"xdg-open: " + url + "|"});
        EXPECT_EQ(builtIn->shown(), c.builtInAsked ? QStringList{url} : QStringList{});
        EXPECT_TRUE(fetch(url).ok());
    }
}

// The line under the address names the keys of the game played, as its own page does.
TEST_F(GamePlayTest, TheWebGamesPlayLineNamesTheirOwnKeys)
{
    // The engine name is used both to scaffold and to play, so an alias such as "browser_game" has
    // to reach the same template and the same key line as "web_3d".
    const struct {
        const char* engine;
        const char* name;
        QString keys;
        QString foreign; // the other template's keys, never named
    } cases[] = {
        {"pacman_2d", "Maze", "Pac-Man: arrow keys", "WASD"},
        {"Pac-Man", "Hedge", "Pac-Man: arrow keys", "WASD"},
        {"web_3d", "Orbit", "Web 3D: click screen then WASD + mouse", "arrow keys"},
        {"browser_game", "Comet", "Web 3D: click screen then WASD + mouse", "arrow keys"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.engine);
        const QString dir = scaffolded(c.engine, c.name);
        const QStringList lines = play(c.engine, dir).split('\n');
        // Address, keys and the place where the page opened make at least three lines. The test
        // stops here if they are missing, because the next checks index into the list.
        ASSERT_GE(lines.size(), 3);
        EXPECT_TRUE(lines[0].startsWith("✅ Game server http://127.0.0.1:")) << lines[0].toStdString();
        EXPECT_EQ(lines[1], c.keys);
        EXPECT_FALSE(lines.join('\n').contains(c.foreign));
    }
    // The keys named are those the pages themselves tell the player.
    EXPECT_TRUE(Utf8File::read(games + "/Maze/index.html").value_or(QString()).contains("Arrow keys"));
    EXPECT_TRUE(Utf8File::read(games + "/Orbit/index.html").value_or(QString()).contains("WASD + mouse look"));
}

// The steps build on each other: no Godot at all, then only version 3, then both versions side by
// side. The fakes stay installed, so the later plays have to choose between two binaries by
// version and not by which one exists.
TEST_F(GamePlayTest, GodotOpensOnlyInTheVersionTheProjectNeeds)
{
    const QString dir = scaffolded("godot_3d", "Castle");
    const QString project = dir + "/project.godot";
    // Recorded in the project: the editor runs in the sandbox, which writes nowhere else.
    const QString launches = dir + "/godot-launches.txt";
    // Stands in for an editor: it answers --version and exits, and for other arguments notes its
    // own name and arguments. The sleep afterwards keeps it alive long enough to be found among
    // the running children.
    auto fakeGodot = [&](const QString& name, const QString& version) {
        fakeProgram(name, QString("if [ \"$1\" = --version ]; then echo '%1'; exit 0; fi\n"
                                  "echo \"%2 $*\" >> '%3'; sleep 30")
                              .arg(version, name, launches));
    };
    // The line the started editor wrote: the shell creates the file before it writes it.
    auto launchLine = [&] {
        QString line;
        // A final newline shows that the line is complete. Waiting for the file alone could return
        // an empty or half-written text.
        processEventsUntil([&] { return (line = readText(launches)).endsWith('\n'); });
        return line.trimmed();
    };

    EXPECT_EQ(play("godot", dir), "Godot is not installed yet.\nIn a terminal run: sudo apt install godot3\n"
                                  "Then click ▶ Play again.\nTip: Web 3D and Pac-Man 2D play instantly without Godot.");

    // Only Debian's Godot 3 for a Godot 4 project: nothing is started.
    fakeGodot("godot3", "3.5.2.stable.custom_build");
    const ToolResult refused = played("godot_3d", dir);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.text.startsWith("❌ This game needs Godot 4, but the Godot found is 3.5.2.stable.custom_build ("
                                        + bin + "/godot3).")) << refused.text.toStdString();
    // The fake writes nothing for a version query, so a missing file means that Godot was asked
    // for its version at most and never opened.
    EXPECT_FALSE(QFile::exists(launches));

    // With Godot 4 as "godot" the editor starts on the project file and is registered.
    fakeGodot("godot", "4.2.1.stable.official.b09f793f5");
    EXPECT_EQ(play("godot3d", dir), "✅ Launching Godot editor");
    EXPECT_EQ(launchLine(), "godot " + project);
    EXPECT_EQ(children->live("Godot").size(), 1);

    // A Godot 3 project goes to the Godot 3 binary, not to the newer one.
    QString text = readText(project);
    // config_version is what tells the project's generation: 5 belongs to Godot 4 and 4 to Godot
    // 3. Changing this one line is enough to turn the choice round.
    text.replace("config_version=5", "config_version=4");
    ASSERT_TRUE(writeTestFile(project, text.toUtf8()));
    // Without this the wait would end at once on the line left by the previous launch.
    QFile::remove(launches);
    EXPECT_EQ(play("godot", dir), "✅ Launching Godot editor");
    EXPECT_EQ(launchLine(), "godot3 " + project);
    // The fakes would otherwise sleep on after the test.
    for (qint64 pid : children->live("Godot"))
        ProcessRunner::terminateDetached(pid);
}

// The preferred port follows from the folder, so it can be occupied before the first play. The
// preview then has to move to another port of the range and say so, and a second play may end only
// the server that the first one started.
TEST_F(GamePlayTest, WebPreviewKeepsForeignListenersAndReplacesItsOwnServer)
{
    const QString dir = scaffolded("pacman", "Maze");
    const quint16 preferred = PreviewServers::hashedPort(dir, kWebPorts);
    const ForeignListener foreign(preferred);

    const QString first = play("pacman_2d", dir);
    ASSERT_TRUE(first.startsWith("✅ Game server http://127.0.0.1:")) << first.toStdString();
    const std::optional<quint16> port = PreviewServers::portServing(dir);
    ASSERT_TRUE(port);
    EXPECT_NE(*port, preferred);
    // The replacement port comes from the same range and is not just some free port of the system.
    EXPECT_TRUE(kWebPorts.contains(*port));
    const QString url = QString("http://127.0.0.1:%1/index.html").arg(*port);
    EXPECT_TRUE(first.startsWith("✅ Game server " + url + "\n")) << first.toStdString();
    EXPECT_TRUE(first.contains(QString("Port %1 is in use by another program; this preview uses port %2.")
                                   .arg(preferred)
                                   .arg(*port)))
        << first.toStdString();
    EXPECT_TRUE(foreign.alive());
    EXPECT_EQ(opened(1), QStringList{"xdg-open: " + url + "|"});

    const HttpClient::Response page = fetch(url);
    ASSERT_TRUE(page.ok()) << page.errorText.toStdString();
    EXPECT_TRUE(page.body.contains("pacman.js"));
    EXPECT_TRUE(fetch(QString("http://127.0.0.1:%1/pacman.js").arg(*port)).ok());

    // Playing again takes the same port and replaces only its own server.
    const QString label = QString("preview server :%1").arg(*port);
    const QList<qint64> before = children->live(label);
    ASSERT_EQ(before.size(), 1);
    EXPECT_TRUE(play("pacman", dir).startsWith("✅ Game server " + url)) << "second play";
    const QList<qint64> after = children->live(label);
    ASSERT_EQ(after.size(), 1);
    // A new process id on the same port shows that the server was really replaced; the check below
    // shows that the old one has ended and was not left running beside it.
    EXPECT_NE(after.first(), before.first());
    EXPECT_FALSE(ProcessRunner::isDetachedRunning(before.first()));
    EXPECT_TRUE(foreign.alive());
    EXPECT_TRUE(fetch(url).ok());

    // Nothing answers on the machine's other addresses.
    if (const std::optional<QString> address = LocalAddress::primaryIPv4()) {
        const HttpClient::Response outside = fetch(QString("http://%1:%2/index.html").arg(*address).arg(*port));
        EXPECT_FALSE(outside.ok());
        // Status 0 means that no HTTP answer came at all. An error page would carry a status and
        // would mean that something listens on that address.
        EXPECT_EQ(outside.status, 0);
    }
}

// Here the preferred port is still free when the play chooses it and is lost only during the
// start. The order is fixed by a marker file: the first server creates it and waits a second, and
// the thread takes the port as soon as it sees it.
TEST_F(GamePlayTest, APortTakenWhileTheServerStartsIsLeftForTheNextOne)
{
    const QString dir = scaffolded("pacman", "Maze");
    const quint16 preferred = PreviewServers::hashedPort(dir, kWebPorts);
    // The first server starts slowly and ends without binding, as one does when its port
    // was taken; meanwhile another program takes that port and answers on it. The servers
    // after it are real.
    const QString python = QStandardPaths::findExecutable("python3");
    ASSERT_FALSE(python.isEmpty());
    // Marked in the project: the server runs in the sandbox, which writes nowhere else.
    const QString firstStarted = dir + "/first-server-started";
    // Only a call with http.server in its arguments, made while the marker is absent, fails. Other
    // calls go to the real interpreter by exec, which keeps the process id, so the process the
    // caller started is the server itself.
    fakeProgram("python3", QString("case \"$*\" in *http.server*) [ -e '%1' ] || { touch '%1'; sleep 1; exit 1; } ;; esac\n"
                                   "exec '%2' \"$@\"")
                               .arg(firstStarted, python));
    // Optional because the port may be taken only later, inside the thread.
    std::optional<LoopbackListener> foreign;
    std::thread taker([&] {
        // Gives up waiting after 1000 rounds of 5 ms, about five seconds, so a server that never
        // starts cannot hang the test.
        for (int i = 0; i < 1000 && !QFile::exists(firstStarted); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        foreign.emplace(preferred);
    });
    const QString result = play("pacman", dir);
    // Has to come before foreign is read, since the thread writes it, and before the function can
    // return, since destroying a thread that was not joined ends the program.
    taker.join();
    // Proves that the listener got exactly the preferred port; on another one there would have
    // been no conflict to test.
    ASSERT_TRUE(foreign && foreign->port() == preferred);

    const std::optional<quint16> port = PreviewServers::portServing(dir);
    ASSERT_TRUE(port) << result.toStdString();
    EXPECT_NE(*port, preferred);
    // The player reads the same sentence as when the port was occupied from the beginning.
    EXPECT_TRUE(result.contains(QString("Port %1 is in use by another program; this preview uses port %2.")
                                    .arg(preferred)
                                    .arg(*port)))
        << result.toStdString();
    EXPECT_TRUE(fetch(QString("http://127.0.0.1:%1/pacman.js").arg(*port)).ok());
}

TEST_F(GamePlayTest, PygameRunsInAnEnvironmentThatUsesTheSystemPygame)
{
    // Asks the distribution's own interpreter by its full path, because another python3 earlier in
    // PATH might not see the distribution's packages.
    const ProgramRun system = runProgram("/usr/bin/python3", {"-c", "import pygame"});
    if (system.exitCode != 0)
        GTEST_SKIP() << "the distribution's python3-pygame is not installed";
    const QString dir = scaffolded("2d_game", "Blob");
    // A script that prints and ends by itself, so the play returns and its output can be compared.
    ASSERT_TRUE(writeTestFile(dir + "/main.py", "import pygame\npygame.init()\nprint('played with', pygame.version.ver)\n"));
    // The distribution's interpreter first, and no display.
    qputenv("PATH", QFile::encodeName(bin) + ":/usr/bin:" + savedPath);
    const QByteArray savedDriver = qgetenv("SDL_VIDEODRIVER");
    // SDL's dummy driver lets pygame.init() work without a screen.
    qputenv("SDL_VIDEODRIVER", "dummy");

    const QString output = play("pygame", dir);
    qputenv("SDL_VIDEODRIVER", savedDriver);
    EXPECT_TRUE(output.contains("played with 2.")) << output.toStdString();
    // A failed command leaves its "[exit" marker in the text, so this covers setting up the
    // environment as well as the game.
    EXPECT_FALSE(output.contains("[exit")) << output.toStdString();
    // This setting lets the environment's interpreter import the packages installed for the
    // system; without it pygame would have to be installed again inside .venv.
    EXPECT_TRUE(readText(dir + "/.venv/pyvenv.cfg").contains("include-system-site-packages = true"));
    // pip had nothing to do: no pygame of its own in the environment.
    const ProgramRun own = runProgram(dir + "/.venv/bin/python3", {"-c", "import pygame, sys; print(pygame.__file__)"});
    // The module's file tells where it came from: a copy installed by pip would lie below .venv.
    EXPECT_TRUE(own.output.contains("/usr/lib/python3")) << own.output.toStdString();
    // Registered while it ran, and no more.
    EXPECT_TRUE(children->ever().contains("pygame"));
    // ever() keeps ended children and live() does not, so the two checks together show a child
    // that was registered and then removed.
    EXPECT_TRUE(children->live("pygame").isEmpty());
}

// The level's name goes two ways: reduced to a file name, and complete into the JSON. The cases
// use names that would break one or the other if they were pasted in unchanged.
TEST_F(GamePlayTest, AddLevelWritesParsableJsonForAnyName)
{
    struct Case {
        QString level;
        QString file;
    };
    // File names keep ASCII letters, digits, "_" and "-" and drop the rest: "Ünïcode Level_2-b"
    // loses both accented letters and the space. "../../escape" loses its dots and slashes and so
    // stays inside the levels folder. A name with nothing left gives just ".json".
    const Case cases[] = {
        {"Boss Fight!", "BossFight.json"},
        {"\"}, \"goal\": [0]} \\ \n\t\u0001", "goal0.json"},
        {"!!!", ".json"},
        {"../../escape", "escape.json"},
        {"Ünïcode Level_2-b", "ncodeLevel_2-b.json"},
    };
    const QString dir = scaffolded("web_3d", "Quest");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level.toStdString());
        const QString path = dir + "/levels/" + c.file;
        EXPECT_EQ(GameScaffolder::addLevel(dir, c.level, "a \"dark\" cave").text,
                  "✅ Level → " + path + "\nAgent can edit scripts to load this level.");
        QJsonParseError error;
        const QJsonObject level = QJsonDocument::fromJson(readBytes(path), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError);
        // The name has to come back character for character, control characters included, whereas
        // double quotes in the description become single ones.
        EXPECT_EQ(level.value("name").toString(), c.level);
        EXPECT_EQ(level.value("description").toString(), "a 'dark' cave");
        // Name, description, spawn, enemies, objects and goal: the quotes and braces in a name
        // must not add a further key.
        EXPECT_EQ(level.keys().size(), 6);
    }
    // Pins the exact layout too, since the parse above would accept any order and spacing.
    EXPECT_EQ(readText(dir + "/levels/BossFight.json"),
              "{\n  \"name\": \"Boss Fight!\",\n  \"description\": \"a 'dark' cave\",\n  \"spawn\": [0, 1, 0],\n"
              "  \"enemies\": [{\"type\": \"basic\", \"pos\": [5, 1, 5]}],\n"
              "  \"objects\": [{\"type\": \"crate\", \"pos\": [2, 0, 3]}],\n  \"goal\": [10, 1, 10]\n}");

    // A folder that cannot hold the file is reported, not passed off as written.
    ASSERT_TRUE(writeTestFile(dir + "/blocked/levels", "a file where the folder should be"));
    EXPECT_TRUE(GameScaffolder::addLevel(dir + "/blocked", "One", "").text.startsWith("❌ Could not write "));
}

} // namespace
