/*
 * Calls the game tools by name through the ToolExecutor, as an agent would, and checks the reply
 * text together with the files written. Each call runs on a thread of its own while the test
 * thread blocks for the result, so anything delivered through the event loop is waited for
 * afterwards. The tests cover how the engine argument picks a scaffold, which defaults fill in for
 * absent arguments, and that destinations outside the workspace are refused before anything is
 * created.
 */
#include "GamesFixture.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/games/GameROMStudio.h"
#include "services/games/GameScaffolder.h"
#include "services/tools/ToolContext.h"
#include "services/tools/ToolDispatcher.h"
#include "support/DeclaredTools.h"
#include "support/EventLoopWait.h"

#include <QDir>
#include <QFileInfo>
#include <future>
#include <gtest/gtest.h>

namespace {

// Declares the tools before each test, so that call() can find them by name.
class GameToolsTest : public GamesFixture {
protected:
    void SetUp() override
    {
        GamesFixture::SetUp();
        declareAllTools();
    }

    // Tools run on a worker, as the agent runs them.
    static ToolResult call(const QString& name, const QVariantMap& args)
    {
        // The launch policy forces a new thread; the default one could run the tool lazily on the
        // test thread inside get(). Name and arguments are captured by value, so the worker shares
        // nothing with the caller.
        return std::async(std::launch::async, [name, args] {
                   return ToolExecutor::call(name, args, std::nullopt, ToolContext{});
               }).get();
    }
};

TEST_F(GameToolsTest, ScaffoldComparesTheEngineExactly)
{
    struct Case {
        const char* engine;
        // Null stands for a ROM project, whose folder name comes from GameROMStudio instead of
        // being the plain game name.
        const char* folder;
        const char* manifestEngine;
        bool companion;
    };
    // GODOT_3D and godot_3d end with the same engine in the manifest, but only the exact
    // lower-case spelling brings the Windows companion. An alias such as pacman is stored as
    // given.
    const Case cases[] = {
        {"nes_rom", nullptr, "nes_rom_studio", false},
        {"godot_3d", "Orbit", "godot_3d", true},
        {"GODOT_3D", "Orbit", "godot_3d", false}, // plain scaffold: no Windows companion
        {"Swift_3D", "Orbit", "swift_3d", false},
        {"pacman", "Orbit", "pacman", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engine);
        // Each engine gets its own root, because most cases create a folder with the same name,
        // Orbit. The root lies in the workspace, so the boundary check lets it through.
        const QString root = testHome.path(QString("DUZIVE/Projects/Games-%1").arg(c.engine));
        const ToolResult result =
            call("scaffold_3d_game", {{"engine", c.engine}, {"name", "Orbit"}, {"genre", "space"}, {"path", root}});
        ASSERT_TRUE(result.ok) << result.text.toStdString();
        const QString dir = root + "/" + (c.folder ? QString(c.folder) : GameROMStudio::romFolderName("Orbit"));
        const std::optional<GameManifest> manifest = GameScaffolder::readManifest(dir);
        ASSERT_TRUE(manifest);
        EXPECT_EQ(manifest->engine, c.manifestEngine);
        EXPECT_EQ(manifest->genre, "space");
        EXPECT_EQ(QFileInfo::exists(dir + "/OrbitWin/OrbitWin.csproj"), c.companion);
    }

    // Defaults: a web game of genre "adventure" in the games root.
    const ToolResult web = call("scaffold_3d_game", {{"name", "Drift"}});
    ASSERT_TRUE(web.ok) << web.text.toStdString();
    EXPECT_EQ(GameScaffolder::readManifest(games + "/Drift"), (GameManifest{"web_3d", "Drift", "adventure"}));

    const ToolResult unknown = call("scaffold_3d_game", {{"engine", "cryengine"}, {"name", "Drift"}});
    EXPECT_FALSE(unknown.ok);
    EXPECT_TRUE(unknown.text.startsWith("Error: unknown game engine 'cryengine'."));
}

TEST_F(GameToolsTest, RomStudioAndImportUseTheirDefaults)
{
    // Must exist before the call, or the notification posted during it would be missed.
    NotificationRecorder live;
    const ToolResult rom = call("scaffold_rom_studio", {});
    ASSERT_TRUE(rom.ok) << rom.text.toStdString();
    const QString dir = games + "/" + GameROMStudio::romFolderName("MyROMGame");
    EXPECT_EQ(GameScaffolder::readManifest(dir), (GameManifest{"nes_rom_studio", "MyROMGame", "NES game"}));
    // The worker has finished by now, but the notification may still be queued for this thread, so
    // the loop has to turn before it is seen.
    EXPECT_TRUE(processEventsUntil([&] {
        return !live.posted().isEmpty() && live.posted().first().second.value("title") == "ROM Studio";
    }));

    // The ROM may lie anywhere readable; the project goes to the games root.
    const QString source = testHome.path("Downloads/zelda.nes");
    ASSERT_TRUE(writeTestFile(source, GameROMStudio::minimalINESROM()));
    const ToolResult imported = call("import_rom", {{"path", source}});
    ASSERT_TRUE(imported.ok) << imported.text.toStdString();
    const QString project = games + "/" + GameROMStudio::romFolderName("ImportedROM");
    // The import keeps the source ROM byte for byte, under a project named by the default
    // ImportedROM.
    EXPECT_EQ(readBytes(project + "/rom/original.nes"), GameROMStudio::minimalINESROM());

    const ToolResult missing = call("import_rom", {{"path", testHome.path("Downloads/none.nes")}});
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.text, "❌ ROM not found: " + testHome.path("Downloads/none.nes"));
}

TEST_F(GameToolsTest, FoldersOutsideTheWorkspaceAreRefused)
{
    const QString outside = testHome.path("elsewhere");
    struct Case {
        const char* tool;
        QVariantMap args;
    };
    const Case cases[] = {
        {"scaffold_3d_game", {{"engine", "web_3d"}, {"name", "Drift"}, {"path", outside}}},
        {"scaffold_3d_game", {{"engine", "godot_3d"}, {"name", "Drift"}, {"path", "/etc"}}},
        {"scaffold_rom_studio", {{"path", outside}}},
        {"import_rom", {{"path", testHome.path("Downloads/zelda.nes")}, {"games_root", outside}}},
        {"scaffold_3d_game", {{"engine", "web_3d"}, {"name", "Drift"}, {"path", testHome.configHome()}}},
    };
    // A valid ROM is in place, so the import can be refused only for its destination and not for a
    // missing source.
    ASSERT_TRUE(writeTestFile(testHome.path("Downloads/zelda.nes"), GameROMStudio::minimalINESROM()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        // For import_rom the path argument is the ROM to read and games_root is the folder to
        // write, so the message must name games_root. The other tools write to path.
        const QString root = c.args.value(c.args.contains("games_root") ? "games_root" : "path").toString();
        const ToolResult result = call(c.tool, c.args);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.text, WorkspaceBoundaryGuard::blockWriteMessage(root));
    }
    // A refusal must come before the first write: no folder is left behind, not even an empty one,
    // and no deliverable such as a Windows port was started.
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo::exists(testHome.configHome() + "/Drift"));
    EXPECT_TRUE(deliverables->calls().isEmpty());
}

} // namespace
