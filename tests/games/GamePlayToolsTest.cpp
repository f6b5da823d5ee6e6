/*
 * Calls the game tools by name, as the agent does, and checks the ok flag and the text that come
 * back. Setup declares the tools and scaffolds one ROM project, whose folder `rom` the tests hand
 * over either as a path argument or as the project root. Each call goes through ToolExecutor on a
 * worker. The level tests also look at the disk, because a refused call must leave nothing behind
 * there.
 */
#include "PlayFixture.h"
#include "services/games/GameROMStudio.h"
#include "services/games/GameScaffolder.h"
#include "services/tools/ToolContext.h"
#include "services/tools/ToolDispatcher.h"
#include "support/DeclaredTools.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class GamePlayToolsTest : public PlayFixture {
protected:
    void SetUp() override
    {
        PlayFixture::SetUp();
        declareAllTools();
        ASSERT_TRUE(GameROMStudio::scaffoldNewProject("Pixel", "NES game", games).text.startsWith("✅"));
        rom = games + "/" + GameROMStudio::romFolderName("Pixel");
    }

    // Tools run on a worker, as the agent runs them.
    static ToolResult call(const QString& name, const QVariantMap& args, std::optional<QString> root = std::nullopt)
    {
        // The lambda copies its arguments, so the worker holds no reference to the caller's
        // temporaries.
        return onWorker([name, args, root] { return ToolExecutor::call(name, args, root, ToolContext{}); });
    }

    QString rom;
};

TEST_F(GamePlayToolsTest, RomToolsWorkOnTheirWorkingPath)
{
    const QString other = games + "/Other";
    QDir().mkpath(other);
    // The path when given, else the project root; a placeholder path counts as none.
    struct Case {
        const char* label;
        QVariantMap args;
        std::optional<QString> root;
        bool builds;
    };
    // An explicit path wins over the root, so the first case builds although its root is an empty
    // folder. The last case turns this round: the root could build, yet the path names a folder
    // without a script, so the call fails. The placeholder has odd case and spaces around it and
    // still falls back to the root.
    const Case cases[] = {
        {"path", {{"path", rom}}, other, true},
        {"project root", {}, rom, true},
        {"placeholder", {{"path", " <Project_Path> "}}, rom, true},
        {"other path", {{"path", other}}, rom, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ToolResult built = call("build_rom", c.args, c.root);
        EXPECT_EQ(built.ok, c.builds) << built.text.toStdString();
        EXPECT_TRUE(built.text.startsWith(c.builds ? "✅ ROM build succeeded → " + rom + "/build/game.nes"
                                                   : "❌ Missing build_rom.sh — use ROM Studio scaffold"))
            << built.text.toStdString();
    }

    // No arguments here, so the root has to supply the folder; debug_rom below is the reverse, a
    // path and no root.
    const ToolResult run = call("run_rom", {}, rom);
    EXPECT_TRUE(run.ok);
    EXPECT_TRUE(run.text.startsWith("✅ ROM preview http://127.0.0.1:")) << run.text.toStdString();
    const ToolResult debug = call("debug_rom", {{"path", rom}});
    EXPECT_TRUE(debug.ok);
    EXPECT_TRUE(debug.text.startsWith("✅ Debug session started\nState: " + rom + "/debug/state.json"));
    const ToolResult missing = call("run_rom", {{"path", other}});
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.text, "❌ No build/game.nes — run Build ROM first");
}

TEST_F(GamePlayToolsTest, BuildGamePlaysByEngineWithWebAsDefault)
{
    ASSERT_TRUE(GameScaffolder::scaffold("pacman", "Maze", "maze", games).text.startsWith("✅"));
    const ToolResult web = call("build_game", {{"path", games + "/Maze"}});
    EXPECT_TRUE(web.ok);
    EXPECT_TRUE(web.text.startsWith("✅ Game server http://127.0.0.1:")) << web.text.toStdString();
    const ToolResult unity = call("build_game", {{"engine", "unity"}, {"path", games + "/Maze"}});
    EXPECT_TRUE(unity.text.startsWith("Unity projects require Unity Hub"));
    // The engine argument picks the route, not the files: Maze is a web game, so the godot route
    // finds no project.godot.
    const ToolResult godot = call("build_game", {{"engine", "godot"}, {"path", games + "/Maze"}});
    EXPECT_FALSE(godot.ok);
    EXPECT_EQ(godot.text, "Error: missing project.godot — regenerate this game");
}

TEST_F(GamePlayToolsTest, LevelsAreWrittenOnlyWhereWriteFileMayWrite)
{
    const ToolResult written = call("add_game_level", {{"game_path", rom}, {"level_name", "Boss Fight"}});
    EXPECT_TRUE(written.ok) << written.text.toStdString();
    EXPECT_TRUE(readText(rom + "/levels/BossFight.json").contains("\"description\": \"AI level\""));

    const QString outside = testHome.path("elsewhere");
    const ToolResult refused = call("add_game_level", {{"game_path", outside}, {"level_name", "Boss Fight"}});
    EXPECT_FALSE(refused.ok);
    const ToolResult writeFile =
        call("write_file", {{"path", outside + "/levels/BossFight.json"}, {"content", "{}"}});
    EXPECT_FALSE(writeFile.ok);
    // Equal texts for the same target file tie the level tool to the rule that write_file follows.
    // The level name loses its space on the way to the file name: Boss Fight becomes
    // BossFight.json.
    EXPECT_EQ(refused.text, writeFile.text);
    EXPECT_FALSE(QFileInfo::exists(outside));

    const ToolResult system = call("add_game_level", {{"game_path", "/etc"}, {"level_name", "x"}});
    EXPECT_FALSE(system.ok);
    EXPECT_FALSE(QFileInfo::exists("/etc/levels/x.json"));
}

} // namespace
