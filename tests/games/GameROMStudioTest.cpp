/*
 * Checks what the ROM studio puts on disk: the starter image, new projects, imported ROMs and full
 * game bundles. Most tests scaffold into the fixture's temporary folders and then compare files,
 * report texts and posted lines exactly. The starter image is the common yardstick: its bytes are
 * pinned down first, and later tests compare against it to tell a compiled or imported ROM from an
 * untouched one. The fixture's clock fixes the manifest times, and its `deliverables` records the
 * order in which documents and ports are requested.
 */
#include "GamesFixture.h"
#include "services/distribution/DistributionNotifications.h"
#include "services/games/GameROMStudio.h"
#include "services/games/GameScaffolder.h"
#include "support/EventLoopWait.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class GameROMStudioTest : public GamesFixture {
protected:
    QStringList gameFolders() const { return QDir(games).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }
};

TEST(GameROMImage, StarterImageByteByByte)
{
    const QByteArray rom = GameROMStudio::minimalINESROM();
    // 16 bytes of header, 16384 of PRG and 8192 of CHR make 24592. The slices below use these
    // offsets.
    ASSERT_EQ(rom.size(), 24592);
    EXPECT_EQ(rom.left(16), QByteArray::fromHex("4E45531A010100000000000000000000"));
    const QByteArray prg = rom.mid(16, 16384);
    EXPECT_EQ(prg.left(8), QByteArray::fromHex("A90F8D01204C0080"));
    EXPECT_EQ(prg.mid(0x3FFA, 6), QByteArray::fromHex("EAEA0080EAEA")); // NMI fill, reset $8000, IRQ fill
    // With the first eight and the last six bytes checked above, this covers the 16370 bytes
    // between them, so no byte of the PRG part is left out.
    EXPECT_EQ(prg.mid(8, 0x3FFA - 8), QByteArray(0x3FFA - 8, char(0xEA)));
    const QByteArray chr = rom.mid(16 + 16384);
    EXPECT_EQ(chr.left(64), QByteArray(64, char(0xFF)));
    EXPECT_EQ(chr.mid(64), QByteArray(8192 - 64, '\0'));
}

TEST_F(GameROMStudioTest, HeaderReaderOnGoodShortAndOddFiles)
{
    QByteArray mapper4 = GameROMStudio::minimalINESROM();
    // Byte 6 holds the mapper in its high nibble: 0x41 gives 4. If the reader also took the high
    // nibble of byte 7, 0x10 would turn that into 0x14, which is 20.
    mapper4[6] = char(0x41);
    mapper4[7] = char(0x10); // the high nibble is not read
    QByteArray badMagic = GameROMStudio::minimalINESROM();
    badMagic[3] = 'X';
    struct Case {
        const char* label;
        std::optional<QByteArray> bytes;
        QVariantMap expected;
    };
    // A wrong magic in a file of full length still yields the counts, with valid false. Ten bytes
    // are too few for a header, so even with the right magic the map holds valid alone, as it does
    // for a missing file.
    const Case cases[] = {
        {"starter", GameROMStudio::minimalINESROM(), {{"valid", true}, {"prgROM", 1}, {"chrROM", 1}, {"mapper", 0}}},
        {"mapper nibble", mapper4, {{"valid", true}, {"prgROM", 1}, {"chrROM", 1}, {"mapper", 4}}},
        {"bad magic", badMagic, {{"valid", false}, {"prgROM", 1}, {"chrROM", 1}, {"mapper", 0}}},
        {"ten bytes", QByteArray::fromHex("4E45531A010100000000"), {{"valid", false}}},
        {"missing", std::nullopt, {{"valid", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = testHome.path(QString("roms/%1.nes").arg(c.label));
        if (c.bytes) {
            ASSERT_TRUE(writeTestFile(path, *c.bytes));
        }
        EXPECT_EQ(GameROMStudio::readINESHeader(path), c.expected);
    }
    // The folder exists by now, since the cases above wrote into it; a directory reads like a
    // missing file.
    EXPECT_EQ(GameROMStudio::readINESHeader(testHome.path("roms")), (QVariantMap{{"valid", false}}));
}

TEST_F(GameROMStudioTest, NewProjectHasItsFilesImageManifestAndLiveLine)
{
    NotificationRecorder live;
    const QString report = GameROMStudio::scaffoldNewProject("  Space Race \n", "shooter", games).text;
    // The name goes in with its blanks: the folder rule and the scaffold must agree on it, while
    // the report and the manifest carry the trimmed form.
    const QString folder = GameROMStudio::romFolderName("  Space Race \n");
    const QString dir = games + "/" + folder;
    EXPECT_EQ(report, "✅ Game ROM Studio — 'Space Race'\n→ " + dir
                          + "\n\n• src/main.asm + main.c (6502 / cc65)\n• build_rom.sh → build/game.nes\n"
                            "• preview/ internal emulator (Build → Run → Debug)\n• Windows/ MAUI port + Docs/ auto-generated\n\n"
                            "Next: Build ROM · Run Preview · Edit src/main.asm in Canvas");
    for (const char* file : {"README.md", "src/main.asm", "src/main.c", "src/nes.cfg", "build_rom.sh", "run_rom.sh",
                             "debug_rom.sh", "preview/index.html", "preview/emulator.js", "assets/.gitkeep",
                             "rom/.gitkeep", ".gitignore"})
        EXPECT_TRUE(QFileInfo(dir + "/" + file).isFile()) << file;
    for (const char* script : {"build_rom.sh", "run_rom.sh", "debug_rom.sh"})
        EXPECT_EQ(fileMode(dir + "/" + script), 0755) << script;
    EXPECT_EQ(readBytes(dir + "/build/game.nes"), GameROMStudio::minimalINESROM());
    EXPECT_EQ(readText(dir + "/.gitignore"), "build/\n*.o\n.DS_Store\n");
    // Compact JSON with sorted keys, which is how QJsonObject orders them, so the whole text can
    // be compared. The time comes from the fixture's clock.
    EXPECT_EQ(readText(dir + "/.duzive-game.json"),
              R"({"engine":"nes_rom_studio","genre":"shooter","name":"Space Race","romStudio":true,"toolchain":["cc65","asm6"],"updatedAt":"2027-01-15T08:00:00Z"})");
    EXPECT_TRUE(readText(dir + "/preview/index.html").contains("<title>Space Race — ROM Preview</title>"));
    // Documents first, then the port; scaffoldFullStackGame is checked further down for the
    // opposite order.
    EXPECT_EQ(deliverables->calls(), (QStringList{"docs " + dir, "port " + dir}));

    ASSERT_TRUE(processEventsUntil([&] { return !live.posted().isEmpty(); }));
    EXPECT_EQ(live.posted().first().first, DistributionNotifications::duziveDistributionLog);
    EXPECT_EQ(live.posted().first().second,
              (QVariantMap{{"title", "ROM Studio"}, {"detail", "✅ Scaffolded Space Race"}, {"body", dir}, {"succeeded", true}}));

    // Again: every template file, the image and the manifest are written afresh.
    ASSERT_TRUE(writeTestFile(dir + "/src/main.asm", "; mine"));
    ASSERT_TRUE(writeTestFile(dir + "/build/game.nes", "built"));
    // Moving the clock makes the second manifest differ from the first: 08:00 becomes 08:05.
    // Without this step an old manifest left in place would pass.
    clockScope.clock().advance(std::chrono::minutes(5));
    ASSERT_TRUE(GameROMStudio::scaffoldNewProject("Space Race", "shooter", games).text.startsWith("✅"));
    EXPECT_TRUE(readText(dir + "/src/main.asm").startsWith("; Space Race — shooter\n"));
    EXPECT_EQ(readBytes(dir + "/build/game.nes"), GameROMStudio::minimalINESROM());
    EXPECT_TRUE(readText(dir + "/.duzive-game.json").contains("2027-01-15T08:05:00Z"));
}

TEST_F(GameROMStudioTest, BuildScriptUsesCc65ElseTheStarterImage)
{
    ASSERT_TRUE(GameROMStudio::scaffoldNewProject("Orbit", "NES game", games).text.startsWith("✅"));
    const QString dir = games + "/" + GameROMStudio::romFolderName("Orbit");

    const ProgramRun built = runProgram(dir + "/build_rom.sh", {}, dir);
    EXPECT_EQ(built.exitCode, 0) << built.output.toStdString();
    EXPECT_TRUE(built.output.startsWith("Using cc65/cl65...")) << built.output.toStdString();
    const QByteArray rom = readBytes(dir + "/build/game.nes");
    EXPECT_TRUE(rom.startsWith("NES\x1A"));
    EXPECT_NE(rom, GameROMStudio::minimalINESROM());

    // Without any assembler on the path the script writes the starter image itself.
    const QString bin = testHome.path("bare-bin");
    QDir().mkpath(bin);
    for (const char* tool : {"bash", "dirname", "mkdir"}) {
        const ProgramRun which = runProgram("bash", {"-c", QString("command -v %1").arg(tool)});
        ASSERT_TRUE(QFile::link(which.output.trimmed(), bin + "/" + tool)) << tool;
    }
    // The interpreter itself, not a version manager's wrapper script that needs the full path.
    const ProgramRun python = runProgram("python3", {"-c", "import sys; print(sys.executable)"});
    ASSERT_TRUE(QFile::link(python.output.trimmed(), bin + "/python3"));
    // The cc65 build left a ROM here; with it removed, the one found later must come from the
    // fallback.
    ASSERT_TRUE(QFile::remove(dir + "/build/game.nes"));
    // PATH is replaced for this one child process, and bash is named by its full path in the new
    // folder.
    const ProgramRun starter = runProgram(bin + "/bash", {dir + "/build_rom.sh"}, dir, {"PATH=" + bin});
    EXPECT_EQ(starter.exitCode, 0) << starter.output.toStdString();
    EXPECT_EQ(starter.output, "⚠️ No assembler found — using starter ROM (brew install cc65)\n"
                              "✅ Starter ROM ready at build/game.nes\n");
    const QByteArray fallback = readBytes(dir + "/build/game.nes");
    ASSERT_EQ(fallback.size(), 24592);
    EXPECT_EQ(GameROMStudio::readINESHeader(dir + "/build/game.nes"),
              (QVariantMap{{"valid", true}, {"prgROM", 1}, {"chrROM", 1}, {"mapper", 0}}));
    // Past the 16 header bytes, 0x3FFC is the place of the reset address, low byte first: 00 80 is
    // $8000.
    EXPECT_EQ(fallback.mid(16 + 0x3FFC, 2), QByteArray::fromHex("0080"));
}

TEST_F(GameROMStudioTest, ImportWrapsTheRomAndAMissingSourceCreatesNothing)
{
    // Both refusals come before a folder is made: the source is checked first, and a directory
    // counts as no ROM. The check that games does not exist relies on no project being scaffolded
    // earlier in this test.
    EXPECT_EQ(GameROMStudio::importROM(testHome.path("nowhere.nes"), "", games).text,
              "❌ ROM not found: " + testHome.path("nowhere.nes"));
    EXPECT_EQ(GameROMStudio::importROM(testHome.path(""), "", games).text, "❌ ROM not found: " + testHome.root());
    EXPECT_FALSE(QFileInfo::exists(games));

    QByteArray bytes = GameROMStudio::minimalINESROM();
    // One changed byte outside the header tells this ROM from the starter image, so the
    // build/game.nes check below proves that the import replaced the scaffold's file.
    bytes[200] = 'Z';
    const QString source = testHome.path("downloads/Super Game.nes");
    ASSERT_TRUE(writeTestFile(source, bytes));
    NotificationRecorder live;
    const QString report = GameROMStudio::importROM(source, "", games).text;
    ASSERT_TRUE(report.startsWith("✅ Game ROM Studio — '")) << report.toStdString();
    ASSERT_EQ(gameFolders().size(), 1);
    const QString dir = games + "/" + gameFolders().first();
    // The ROM studio names the folder by its own rule, which spells the project name
    // otherwise ("Supergamenesrom"); the imported files land in that folder all the same.
    EXPECT_TRUE(gameFolders().first().toLower().startsWith("supergame")) << gameFolders().first().toStdString();
    EXPECT_TRUE(gameFolders().first().toLower().endsWith("rom"));
    EXPECT_FALSE(gameFolders().first().contains(' '));
    EXPECT_TRUE(report.endsWith("\n\nImported: " + dir + "/rom/original.nes (24592 bytes)\nEdit src/imported.asm and rebuild."));
    EXPECT_EQ(readBytes(dir + "/rom/original.nes"), bytes);
    EXPECT_EQ(readBytes(dir + "/build/game.nes"), bytes);
    EXPECT_EQ(GameScaffolder::readManifest(dir)->genre, "Imported ROM");
    EXPECT_EQ(readText(dir + "/src/imported.asm"),
              "; Imported ROM disassembly stub\n; Source: " + source
                  + "\n; Size: 24592 bytes\n; Replace with real disassembly (6502) and rebuild.\n\n.org $8000\n"
                    "; TODO: decompiled logic\nRTS");
    // Two lines arrive, the scaffold's and then the import's, because importing scaffolds the
    // project first.
    ASSERT_TRUE(processEventsUntil([&] { return live.posted().size() == 2; }));
    EXPECT_EQ(live.posted().at(1).second,
              (QVariantMap{{"title", "ROM Import"}, {"detail", "✅ Imported ROM"}, {"body", dir + "/rom/original.nes"},
                           {"succeeded", true}}));

    // Importing another ROM under the same name replaces the kept original.
    bytes[300] = 'Y';
    ASSERT_TRUE(writeTestFile(source, bytes));
    // The same file name leads to the same folder, so dir is still the right place to look.
    ASSERT_TRUE(GameROMStudio::importROM(source, "", games).text.startsWith("✅"));
    EXPECT_EQ(readBytes(dir + "/rom/original.nes"), bytes);
    EXPECT_EQ(readBytes(dir + "/build/game.nes"), bytes);
}

TEST_F(GameROMStudioTest, RecognisesRomProjectsByManifestOrScript)
{
    struct Case {
        const char* label;
        std::optional<QByteArray> manifest;
        bool script;
        bool expected;
    };
    // Either sign is enough, and a script with nothing but its first line will do. The engine in
    // the manifest must be nes_rom_studio to the letter: the alias nes_rom, without a script, is
    // not recognised.
    const Case cases[] = {
        {"script only", std::nullopt, true, true},
        {"manifest only", R"({"engine":"nes_rom_studio"})", false, true},
        {"other engine", R"({"engine":"godot_3d"})", false, false},
        {"alias in manifest", R"({"engine":"nes_rom"})", false, false},
        {"empty", std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString dir = testHome.path(QString("projects/%1").arg(c.label));
        QDir().mkpath(dir);
        if (c.manifest) {
            ASSERT_TRUE(writeTestFile(dir + "/.duzive-game.json", *c.manifest));
        }
        if (c.script) {
            ASSERT_TRUE(writeTestFile(dir + "/build_rom.sh", "#!/bin/bash\n"));
        }
        EXPECT_EQ(GameROMStudio::isROMProject(dir), c.expected);
    }
}

TEST_F(GameROMStudioTest, FullStackAddsPortDocsAndCompanionOnlyWhereItShould)
{
    struct Case {
        const char* engine;
        bool companion;
    };
    // Godot scaffolds a game as godot_3d does but gets no companion: the choice goes by the string
    // as passed in, not by the engine it resolves to.
    const Case cases[] = {{"godot_3d", true}, {"swift_3d", true}, {"web_3d", false}, {"Godot", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engine);
        const QString root = testHome.path(QString("full/%1").arg(c.engine));
        const QString report = GameROMStudio::scaffoldFullStackGame(c.engine, "Star Fox", "flight", root).text;
        EXPECT_TRUE(report.startsWith("✅ 3D GAME STUDIO — ")) << report.toStdString();
        EXPECT_TRUE(report.endsWith("\n\n✅ Windows MAUI port + full Docs/ bundled."));
        const QString dir = root + "/StarFox";
        // The call list grows over the loop, so the last two entries belong to this case.
        EXPECT_EQ(deliverables->calls().mid(deliverables->calls().size() - 2), (QStringList{"port " + dir, "docs " + dir}));
        EXPECT_EQ(QFileInfo::exists(dir + "/StarFoxWin/StarFoxWin.csproj"), c.companion);
        EXPECT_EQ(QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"StarFox"});
    }

    // A failed scaffold writes no port and no documents.
    const qsizetype before = deliverables->calls().size();
    EXPECT_TRUE(GameROMStudio::scaffoldFullStackGame("cryengine", "Star Fox", "flight", games).text
                    .startsWith("Error: unknown game engine 'cryengine'."));
    // The count is compared, not an empty list, because the loop above has already recorded its
    // calls.
    EXPECT_EQ(deliverables->calls().size(), before);
    EXPECT_FALSE(QFileInfo::exists(games + "/StarFox/Windows"));
}

} // namespace
