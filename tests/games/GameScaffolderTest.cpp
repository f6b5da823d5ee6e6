/*
 * Checks how a typed engine name and a game name become a folder of template files with a
 * manifest. The type is turned into a key and the key into an engine, while the name is reduced to
 * a folder name and, for C#, further to a namespace; the first tests cover these steps alone. The
 * others run the whole scaffold into temporary folders and compare the result with golden files,
 * exact reports and manifests. Failures are covered too, down to what they leave on disk.
 */
#include "GamesFixture.h"
#include "models/GameEngineIds.h"
#include "services/games/GameScaffolder.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using GameScaffolder::PlayAction;

class GameScaffolderTest : public GamesFixture {
protected:
    // Every file below `dir`, relative, sorted.
    static QStringList filesBelow(const QString& dir)
    {
        QStringList files;
        // Hidden files are included for the sake of the manifest, whose name starts with a dot;
        // the sort makes lists comparable, as the iterator promises no order.
        QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(dir).relativeFilePath(it.next()));
        files.sort();
        return files;
    }
};

TEST(GameScaffolderNames, AliasTablesAndFolderNames)
{
    struct Case {
        const char* type;
        const char* key;
        std::optional<QString> engine;
        std::optional<PlayAction> play;
    };
    // Scaffolding and playing look the type up separately. The scaffold key is lower-cased with
    // spaces turned into underscores, so GODOT and Godot 3D both reach godot_3d; a hyphen stays,
    // which is why Pac-Man is known and pac man, as pac_man, is not. An empty last column means
    // that the type has no play action, even where it can be scaffolded.
    const Case cases[] = {
        {"Godot 3D", "godot_3d", "godot_3d", std::nullopt}, // playing only lower-cases: "godot 3d" lists
        {"GODOT", "godot", "godot_3d", PlayAction::openInGodot},
        {"3d_game_godot", "3d_game_godot", "godot_3d", std::nullopt},
        {"threejs", "threejs", "web_3d", PlayAction::webPreview},
        {"html5 game", "html5_game", "web_3d", std::nullopt},
        {"html5_game", "html5_game", "web_3d", std::nullopt},
        {"ios_game_3d", "ios_game_3d", "swift_3d", std::nullopt},
        {"SceneKit", "scenekit", "swift_3d", PlayAction::xcodeBuild},
        {"Windows_C#", "windows_c#", "windows_csharp", PlayAction::dotnetRun},
        {"Unity", "unity", "unity_3d", PlayAction::unityText},
        {"pygame", "pygame", "2d_game", PlayAction::pygame},
        {"Pac-Man", "pac-man", "pacman_2d", PlayAction::webPreview},
        {"pac man", "pac_man", std::nullopt, std::nullopt},
        {"6502", "6502", "nes_rom_studio", PlayAction::romRun},
        {"Assembly Game", "assembly_game", "nes_rom_studio", std::nullopt},
        {"", "", std::nullopt, std::nullopt},
        {"chess", "chess", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const QString key = GameScaffolder::scaffoldKey(c.type);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(GameScaffolder::scaffoldEngine(key), c.engine);
        EXPECT_EQ(GameScaffolder::playAction(c.type), c.play);
    }

    // Characters that do not fit are dropped, not replaced: Ünï Name keeps n and Name. Dots and
    // slashes go too, so ../../etc becomes etc and stays below the games folder. If nothing is
    // left the name is empty, which scaffold refuses.
    const std::pair<const char*, const char*> folders[] = {
        {"My Game!", "MyGame"}, {"!!!", ""}, {"space-race_2", "space-race_2"},
        {"../../etc", "etc"},   {"Ünï Name", "nName"}, {"a\tb\nc", "abc"},
    };
    for (const auto& [name, folder] : folders)
        EXPECT_EQ(GameScaffolder::folderName(name), folder) << name;

    // A C# namespace has no hyphens and does not start with a digit, so 9Lives gets a prefix; a
    // name with nothing usable falls back to WindowsGame, and sixty letters are cut short.
    const std::pair<QString, const char*> namespaces[] = {
        {"9Lives", "Game9Lives"}, {"space-race", "spacerace"}, {"", "WindowsGame"}, {"---", "WindowsGame"},
        {QString(60, 'a'), "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
    };
    for (const auto& [folder, ns] : namespaces)
        EXPECT_EQ(GameScaffolder::sanitizeProjectNameForCSharp(folder), ns) << folder.toStdString();
}

TEST_F(GameScaffolderTest, ReadsManifestsAndRefusesBrokenOnes)
{
    struct Case {
        const char* label;
        std::optional<QByteArray> content;
        std::optional<GameManifest> expected;
    };
    // A manifest counts if its engine is a string. A name that is absent or not text falls back to
    // the folder's name, Space, and a missing genre to empty text. The engine stays as written, so
    // godot is not turned into godot_3d.
    const Case cases[] = {
        {"engine only", R"({"engine":"web_3d"})", GameManifest{"web_3d", "Space", ""}},
        {"all keys", R"({"engine":"godot","name":"Orbit","genre":"racing"})", GameManifest{"godot", "Orbit", "racing"}},
        {"name not text", R"({"engine":"godot","name":7})", GameManifest{"godot", "Space", ""}},
        {"engine a number", R"({"engine":5})", std::nullopt},
        {"no engine", R"({"name":"Orbit"})", std::nullopt},
        {"an array", R"(["engine"])", std::nullopt},
        {"not JSON", "engine: godot", std::nullopt},
        {"missing", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString folder = testHome.path(QString("manifests/%1/Space").arg(c.label));
        QDir().mkpath(folder);
        if (c.content) {
            ASSERT_TRUE(writeTestFile(folder + "/.duzive-game.json", *c.content));
        }
        EXPECT_EQ(GameScaffolder::readManifest(folder), c.expected);
    }
}

// Every template for an ordinary name, byte for byte, against the files in data/golden
// (DUZIVE_UPDATE_GAME_GOLDEN=1 rewrites them).
TEST_F(GameScaffolderTest, TemplatesMatchTheirGoldenFiles)
{
    const QString golden = QStringLiteral(DUZIVE_GAMES_DATA_DIR) + "/golden";
    const QStringList engines{"godot_3d", "web_3d", "swift_3d", "windows_csharp", "unity_3d", "2d_game", "pacman_2d"};
    for (const QString& engine : engines) {
        SCOPED_TRACE(engine.toStdString());
        const QString root = testHome.path("golden-" + engine);
        const QString report = GameScaffolder::scaffold(engine, "Space Race", "space exploration", root).text;
        ASSERT_TRUE(report.startsWith("✅ 3D GAME STUDIO — " + engine + " 'Space Race'\n→ " + root + "/SpaceRace"))
            << report.toStdString();
        const QString dir = root + "/SpaceRace";
        const QStringList written = filesBelow(dir);
        // Removing the old folder first drops golden files for templates that no longer exist; the
        // comparison below then reads back what was just written.
        if (qEnvironmentVariableIsSet("DUZIVE_UPDATE_GAME_GOLDEN")) {
            // Run on purpose after a template change; review the difference before committing it.
            QDir(golden + "/" + engine).removeRecursively();
            for (const QString& file : written)
                ASSERT_TRUE(writeTestFile(golden + "/" + engine + "/" + file, readBytes(dir + "/" + file)));
        }
        // Comparing the lists catches a golden file that was not generated, which the loop over
        // the written files would miss.
        EXPECT_EQ(written, filesBelow(golden + "/" + engine));
        for (const QString& file : written)
            EXPECT_EQ(readText(dir + "/" + file), readText(golden + "/" + engine + "/" + file)) << file.toStdString();
    }
}

TEST_F(GameScaffolderTest, ReportListsAndCountsTheManifestLast)
{
    // The report shows the engine the type resolves to, and its count includes the manifest: seven
    // templates and one manifest make 8.
    const QString report = GameScaffolder::scaffold("Godot 3D", "Space Race", "racing", games).text;
    EXPECT_EQ(report,
              "✅ 3D GAME STUDIO — godot_3d 'Space Race'\n→ " + games
                  + "/SpaceRace\n\nFiles (8):\n  • project.godot\n  • scenes/Main.tscn\n  • scripts/Player.gd\n"
                    "  • scripts/GameManager.gd\n  • levels/level1.json\n  • README.md\n  • run_game.sh\n"
                    "  • .duzive-game.json\n\nNext: build_game then play. Agent can write_file to add levels, enemies, UI.");
    EXPECT_EQ(readText(games + "/SpaceRace/.duzive-game.json"),
              R"({"engine":"godot_3d","genre":"racing","name":"Space Race","updatedAt":"2027-01-15T08:00:00Z"})");

    // The type as typed is the manifest's engine; Unity adds its three keys.
    const QString unity = GameScaffolder::scaffold("UNITY", "Cube World", "puzzle", games).text;
    EXPECT_TRUE(unity.contains("Files (4):")) << unity.toStdString();
    // The engine here is the lower-cased key unity, not the resolved unity_3d.
    EXPECT_EQ(readText(games + "/CubeWorld/.duzive-game.json"),
              R"({"engine":"unity","genre":"puzzle","name":"Cube World","playableFallback":"Use Web 3D or Pac-Man 2D in Game Studio for instant browser play","playableInBrowser":false,"requiresUnityHub":true,"updatedAt":"2027-01-15T08:00:00Z"})");
}

TEST_F(GameScaffolderTest, BadNamesAndEnginesCreateNoGame)
{
    // The name is checked before a folder is made, so not even games appears.
    EXPECT_EQ(GameScaffolder::scaffold("godot", "!!!", "racing", games).text, "Error: invalid game name");
    EXPECT_FALSE(QFileInfo::exists(games));

    EXPECT_EQ(GameScaffolder::scaffold("Chess Engine", "Knight", "board", games).text,
              "Error: unknown game engine 'Chess Engine'.\nUse: godot_3d, web_3d, swift_3d, windows_csharp, unity_3d, "
              "2d_game, pacman_2d, nes_rom_studio");
    // The game folder was made before the engine was looked up, and stays empty.
    EXPECT_TRUE(QFileInfo(games + "/Knight").isDir());
    // Hidden entries are asked for as well, or a stray manifest would go unseen.
    EXPECT_TRUE(QDir(games + "/Knight").isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(GameScaffolderTest, ScaffoldingAgainOverwritesTemplatesAndKeepsOtherFiles)
{
    ASSERT_TRUE(GameScaffolder::scaffold("pacman", "Maze", "arcade", games).text.startsWith("✅"));
    const QString dir = games + "/Maze";
    const QByteArray original = readBytes(dir + "/pacman.js");
    ASSERT_TRUE(writeTestFile(dir + "/pacman.js", "broken"));
    ASSERT_TRUE(writeTestFile(dir + "/levels/mine.json", "{}"));
    // An hour later the manifest must say 09:00 instead of 08:00, which shows that it was
    // rewritten along with pacman.js.
    clockScope.clock().advance(std::chrono::hours(1));

    ASSERT_TRUE(GameScaffolder::scaffold("pacman", "Maze", "arcade", games).text.startsWith("✅"));
    EXPECT_EQ(readBytes(dir + "/pacman.js"), original);
    EXPECT_EQ(readBytes(dir + "/levels/mine.json"), "{}");
    EXPECT_TRUE(readText(dir + "/.duzive-game.json").contains("\"updatedAt\":\"2027-01-15T09:00:00Z\""));
}

TEST_F(GameScaffolderTest, AWriteFailureIsReportedNotListed)
{
    // A file where the game's folder should be: nothing can be written below it.
    ASSERT_TRUE(writeTestFile(games + "/Blocked", "a file"));
    const QString report = GameScaffolder::scaffold("web_3d", "Blocked", "x", games).text;
    // The report names the file whose write failed; the reason after the colon is left open, so
    // the text is compared up to there.
    EXPECT_TRUE(report.startsWith("❌ Could not write " + games + "/Blocked/index.html: ")) << report.toStdString();
}

TEST_F(GameScaffolderTest, CSharpNamesFollowTheFolder)
{
    // Two rules apply in turn: the folder rule drops the space, giving 9Lives, and the C# rule
    // then adds the prefix, giving Game9Lives for the project file and the namespace.
    ASSERT_TRUE(GameScaffolder::scaffold("windows_csharp", "9 Lives", "arcade", games).text.startsWith("✅"));
    EXPECT_TRUE(QFileInfo::exists(games + "/9Lives/Game9Lives.csproj"));
    EXPECT_TRUE(readText(games + "/9Lives/Program.cs").startsWith("namespace Game9Lives;\n"));

    // A hyphen stays in the folder and the SceneKit names, but not in a Swift type.
    ASSERT_TRUE(GameScaffolder::scaffold("swift_3d", "space-race", "racing", games).text.startsWith("✅"));
    // From space-race the names get a capital first letter, Space-race, and the struct turns the
    // hyphen into an underscore, since a plain Swift identifier cannot contain one.
    EXPECT_TRUE(readText(games + "/space-race/project.yml").startsWith("name: Space-race\n"));
    EXPECT_TRUE(readText(games + "/space-race/Sources/Space-raceApp.swift").contains("struct Space_raceApp: App"));
}

} // namespace
