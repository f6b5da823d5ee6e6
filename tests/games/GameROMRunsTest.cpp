/*
 * Takes one scaffolded ROM project through building, previewing and debugging, with real scripts,
 * a local preview server and programs started as child processes. The calls run on a worker, while
 * the live lines they post reach a NotificationRecorder through the test thread's event loop, so
 * tests have to process events before they look at them. Setup leaves a starter ROM at `rom`; many
 * checks depend on telling that file from a freshly built one.
 */
#include "PlayFixture.h"
#include "services/ai/GPUComputePolicy.h"
#include "services/distribution/DistributionNotifications.h"
#include "services/games/GameROMStudio.h"
#include "services/tools/TerminalStream.h"
#include "support/EventLoopWait.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

class GameROMRunsTest : public PlayFixture {
protected:
    void SetUp() override
    {
        PlayFixture::SetUp();
        ASSERT_TRUE(GameROMStudio::scaffoldNewProject("Pixel", "NES game", games).text.startsWith("✅"));
        dir = games + "/" + GameROMStudio::romFolderName("Pixel");
        rom = dir + "/build/game.nes";
    }

    // Runs the build on a worker with the normal command time limit; the time-out test passes one
    // second instead, so that a hanging script does not hold it up for long.
    static GameROMStudio::BuildResult build(const QString& path,
                                            std::chrono::milliseconds limit = ToolExecutor::kCommandTimeLimit)
    {
        return onWorker([path, limit] { return GameROMStudio::build(path, nullptr, limit); });
    }

    // The live lines of the ROM studio posted so far: "title | detail".
    static QStringList liveLines(const NotificationRecorder& recorder)
    {
        QStringList lines;
        for (const auto& [name, info] : recorder.posted()) {
            if (name == DistributionNotifications::duziveDistributionLog)
                lines.append(info.value("title").toString() + " | " + info.value("detail").toString());
        }
        return lines;
    }

    // A folder of the programs the build script needs, and no assembler.
    QString bareBin()
    {
        const QString bare = testHome.path("bare-bin");
        QDir().mkpath(bare);
        // The links point to what the present PATH finds, so this has to run before a test
        // replaces PATH.
        for (const char* tool : {"bash", "dirname", "mkdir"})
            QFile::link(runProgram("bash", {"-c", QString("command -v %1").arg(tool)}).output.trimmed(), bare + "/" + tool);
        const ProgramRun python = runProgram("python3", {"-c", "import sys; print(sys.executable)"});
        QFile::link(python.output.trimmed(), bare + "/python3");
        return bare;
    }

    QString dir;
    QString rom;
};

TEST_F(GameROMRunsTest, Cc65BuildReportsTheRomWithItsNoteAndLiveLines)
{
    struct Commands {
        std::mutex lock;
        QStringList lines;
    };
    // The handler gets its own share of this record, so the list outlives any call still in
    // progress, and the mutex covers calls made from the worker.
    const auto commands = std::make_shared<Commands>();
    ToolExecutor::setTerminalStreamHandler([commands](const TerminalStreamEvent& event) {
        if (event.kind == TerminalStreamEvent::Kind::BeginCommand) {
            std::lock_guard guard(commands->lock);
            commands->lines.append(event.command);
        }
    });
    QCoreApplication::processEvents(); // the scaffold's own line
    // Created after the queue is drained; otherwise the scaffold's line would come first and the
    // exact list of two lines below would not match.
    NotificationRecorder live;
    const GameROMStudio::BuildResult built = build(dir);
    EXPECT_TRUE(built.ok);
    EXPECT_TRUE(built.message.startsWith("✅ ROM build succeeded → " + rom + "\n\nUsing cc65/cl65...")) << built.message.toStdString();
    EXPECT_EQ(built.romPath, rom);
    // The scaffold already left a starter ROM at this path, so existence proves nothing; the bytes
    // have to differ from it.
    EXPECT_NE(readBytes(rom), GameROMStudio::minimalINESROM());
    EXPECT_TRUE(processEventsUntil([&] { return liveLines(live).size() >= 2; }));
    EXPECT_EQ(liveLines(live), (QStringList{"ROM Build | Building .nes…", "ROM Build | ✅ Build OK"}));

    // The settings add up over the three builds: as set up there are 4 workers, with forceGPU off
    // there are 2, and with preferGPU off as well it is a CPU build. The policy shows as a
    // trailing shell comment, so the script is called the same way each time.
    GPUComputePolicy::Settings::forceGPU.set(false);
    build(dir);
    GPUComputePolicy::Settings::preferGPU.set(false);
    build(dir);
    // Dropped before the lines are read, and before an assertion can leave the test early.
    ToolExecutor::setTerminalStreamHandler({});
    std::lock_guard guard(commands->lock);
    ASSERT_EQ(commands->lines.size(), 3);
    EXPECT_TRUE(commands->lines[0].endsWith("bash ./build_rom.sh 2>&1 # GPU policy: 4 parallel index workers"));
    EXPECT_TRUE(commands->lines[1].endsWith("bash ./build_rom.sh 2>&1 # GPU policy: 2 parallel index workers"));
    EXPECT_TRUE(commands->lines[2].endsWith("bash ./build_rom.sh 2>&1 # CPU build"));
}

TEST_F(GameROMRunsTest, WithoutAssemblersTheStarterRomStays)
{
    qputenv("PATH", QFile::encodeName(bareBin()));
    const GameROMStudio::BuildResult built = build(dir);
    EXPECT_TRUE(built.ok) << built.message.toStdString();
    EXPECT_TRUE(built.message.contains("⚠️ No assembler found — using starter ROM")) << built.message.toStdString();
    EXPECT_EQ(readBytes(rom), GameROMStudio::minimalINESROM());
}

TEST_F(GameROMRunsTest, AScriptThatFailsOrIsStoppedFailsBesideAnOldRom)
{
    const QString hint = "\n\nInstall: sudo apt install cc65  OR  place asm6 in PATH";
    struct Case {
        const char* label;
        QByteArray script;
        bool ok;
        QString messageStart;
    };
    // The exit status decides, not the output. A script that prints boom and returns 3 gives its
    // text followed by [exit 3]; one that prints the word error and returns 0 counts as a success.
    const Case cases[] = {
        {"non-zero status", "echo boom\nexit 3\n", false, "❌ ROM build failed\n\nboom\n\n[exit 3]"},
        {"errors but status 0", "echo 'error: odd'\n", true, "✅ ROM build succeeded → " + rom + "\n\nerror: odd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(writeTestFile(dir + "/build_rom.sh", c.script));
        const GameROMStudio::BuildResult built = build(dir);
        EXPECT_EQ(built.ok, c.ok);
        EXPECT_TRUE(built.message.startsWith(c.messageStart)) << built.message.toStdString();
        EXPECT_EQ(built.message.endsWith(hint), !c.ok);
        // The scaffold's game.nes is on disk in both cases, so a path reported after a failure
        // would point at an older ROM.
        EXPECT_EQ(built.romPath.has_value(), c.ok);
    }

    // Out of time: whatever ROM an earlier build left, this one did not finish.
    ASSERT_TRUE(writeTestFile(dir + "/build_rom.sh", "sleep 60\n"));
    const GameROMStudio::BuildResult late = build(dir, std::chrono::seconds(1));
    EXPECT_FALSE(late.ok);
    EXPECT_TRUE(late.message.startsWith("❌ ROM build failed\n\nError: command timed out after 1s")) << late.message.toStdString();

    // No script: nothing runs and nothing is posted.
    QCoreApplication::processEvents(); // the lines of the builds above
    NotificationRecorder live;
    ASSERT_TRUE(QFile::remove(dir + "/build_rom.sh"));
    const GameROMStudio::BuildResult missing = build(dir);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.message, "❌ Missing build_rom.sh — use ROM Studio scaffold");
    // Gives a line posted by mistake the chance to arrive before the list is checked for being
    // empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(liveLines(live).isEmpty());
}

TEST_F(GameROMRunsTest, RunServesThePageAndTheRomItFetches)
{
    NotificationRecorder live;
    const QString result = onWorker([this] { return GameROMStudio::run(dir).text; });
    ASSERT_TRUE(result.startsWith("✅ ROM preview http://127.0.0.1:")) << result.toStdString();
    // The served root is asked for rather than assumed, since it is not the project folder: the
    // two 404 checks below name files that do exist in the project.
    const std::optional<QString> root = GameROMStudio::previewRoot(dir);
    ASSERT_TRUE(root);
    const std::optional<quint16> port = PreviewServers::portServing(*root);
    ASSERT_TRUE(port);
    const QString page = QString("http://127.0.0.1:%1/index.html").arg(*port);
    EXPECT_TRUE(result.startsWith("✅ ROM preview " + page + "\nArrow keys · Z/X · Enter"));
    EXPECT_EQ(opened(1), QStringList{"xdg-open: " + page + "?rom=../build/game.nes|"});

    const HttpClient::Response html = fetch(page);
    ASSERT_TRUE(html.ok()) << html.errorText.toStdString();
    EXPECT_TRUE(html.body.contains("emulator.js"));
    // "../build/game.nes" from /index.html is /build/game.nes: the project's own ROM.
    const HttpClient::Response image = fetch(QUrl(page).resolved(QUrl("../build/game.nes")).toString());
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image.body, readBytes(rom));
    // Nothing else of the project is served.
    EXPECT_EQ(fetch(QString("http://127.0.0.1:%1/.duzive-game.json").arg(*port)).status, 404);
    EXPECT_EQ(fetch(QString("http://127.0.0.1:%1/src/main.asm").arg(*port)).status, 404);
    // The list is searched, not compared as a whole: the queue was not drained before this
    // recorder was made, so the scaffold's line may be in it as well.
    ASSERT_TRUE(processEventsUntil([&] { return liveLines(live).contains("ROM Run | ▶ Emulator preview"); }));

    ASSERT_TRUE(QFile::remove(rom));
    const ToolResult missing = onWorker([this] { return GameROMStudio::run(dir); });
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.text, "❌ No build/game.nes — run Build ROM first");
}

TEST_F(GameROMRunsTest, WithoutAPreviewPageTheRomGoesToFceux)
{
    // With the preview folder gone, run falls through to an emulator program, and without one it
    // fails with advice. The order matters: the fake fceux is put in place after the first call.
    ASSERT_TRUE(QDir(dir + "/preview").removeRecursively());
    const ToolResult none = onWorker([this] { return GameROMStudio::run(dir); });
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.text, "❌ Install OpenEmu or fceux, or use preview/ folder");

    fakeProgram("fceux", "echo \"fceux got $*\"");
    const ToolResult played = onWorker([this] { return GameROMStudio::run(dir); });
    EXPECT_TRUE(played.ok);
    // The fake echoes its arguments, so this checks both that the ROM path is the whole argument
    // list and that the program's output becomes the result.
    EXPECT_EQ(played.text, "fceux got " + rom + "\n");
    EXPECT_TRUE(children->ever().contains("fceux"));
    // Seen earlier but no longer alive: run waits for the emulator to end.
    EXPECT_TRUE(children->live("fceux").isEmpty());

    // The emulator's exit status is the verdict, not its words.
    fakeProgram("fceux", "echo 'cannot open display'; exit 3");
    const ToolResult crashed = onWorker([this] { return GameROMStudio::run(dir); });
    EXPECT_FALSE(crashed.ok);
    EXPECT_EQ(crashed.text, "cannot open display\n\n[exit 3]");
}

TEST_F(GameROMRunsTest, DebugWritesItsStateAndKeepsItsServer)
{
    const ToolResult session = onWorker([this] { return GameROMStudio::debug(dir); });
    EXPECT_TRUE(session.ok);
    const QString result = session.text;
    const QString state = dir + "/debug/state.json";
    ASSERT_TRUE(result.startsWith("✅ Debug session started\nState: " + state + "\nPreview: http://127.0.0.1:"))
        << result.toStdString();
    const QString report = result.mid(result.indexOf("\n\n") + 2);
    EXPECT_TRUE(report.startsWith("✅ ROM build succeeded")) << report.toStdString();
    EXPECT_LE(report.size(), 400);

    const QJsonObject object = QJsonDocument::fromJson(readBytes(state)).object();
    EXPECT_EQ(object.value("rom").toString(), rom);
    EXPECT_EQ(object.value("size").toInteger(), QFileInfo(rom).size());
    // The starter image has one PRG bank and this ROM has two, so the check also shows that the
    // session built the project before it read the header.
    EXPECT_EQ(object.value("ines").toObject(),
              QJsonObject({{"valid", true}, {"prgROM", 2}, {"chrROM", 1}, {"mapper", 0}}));
    EXPECT_EQ(object.value("cpu").toObject(),
              QJsonObject({{"PC", "0x8000"}, {"A", "0x00"}, {"X", "0x00"}, {"Y", "0x00"}, {"SP", "0xFD"}}));
    EXPECT_EQ(object.value("ppu").toObject(), QJsonObject({{"mask", "0x1E"}, {"ctrl", "0x88"}}));
    EXPECT_TRUE(object.value("gpuOverlay").toBool());
    EXPECT_TRUE(readText(state).contains("\n    \"rom\""));

    const std::optional<quint16> port = PreviewServers::portServing(*GameROMStudio::previewRoot(dir));
    ASSERT_TRUE(port);
    EXPECT_TRUE(result.contains(QString("Preview: http://127.0.0.1:%1/index.html?debug=1\n").arg(*port)))
        << result.toStdString();
    EXPECT_EQ(opened(1), QStringList{QString("xdg-open: http://127.0.0.1:%1/index.html?rom=../build/game.nes&debug=1|").arg(*port)});
    EXPECT_EQ(fetch(QString("http://127.0.0.1:%1/build/game.nes").arg(*port)).body, readBytes(rom));

    // Again: a new state file, the same port, the same server.
    const QList<qint64> server = children->live(QString("preview server :%1").arg(*port));
    ASSERT_TRUE(QFile::remove(state));
    const QString again = onWorker([this] { return GameROMStudio::debug(dir).text; });
    EXPECT_TRUE(again.contains(QString("Preview: http://127.0.0.1:%1/").arg(*port))) << again.toStdString();
    EXPECT_TRUE(QFile::exists(state));
    EXPECT_EQ(children->live(QString("preview server :%1").arg(*port)), server);

    // A failed build is the whole answer.
    ASSERT_TRUE(writeTestFile(dir + "/build_rom.sh", "exit 1\n"));
    // The state file and the server from before are still there, yet the answer starts with the
    // build failure instead of the session text.
    const ToolResult failed = onWorker([this] { return GameROMStudio::debug(dir); });
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.text.startsWith("❌ ROM build failed")) << failed.text.toStdString();
}

} // namespace
