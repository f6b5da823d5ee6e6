/*
 * Creates NES game projects from templates, wraps existing ROM files in such a project, and routes
 * game scaffolding by engine. importROM() runs scaffoldNewProject() first and then overwrites
 * parts of its output, so the two must agree on the folder, which both derive through
 * romFolderName(). Non-ROM engines go to GameScaffolder, with the Windows port and documents added
 * for the full-stack ones. The functions keep no state between calls: results live on disk, in the
 * returned ToolResult and in live feed posts.
 */
#include "services/games/GameROMStudio.h"

#include "models/GameEngineIds.h"
#include "platform/AtomicFileWriter.h"
#include "platform/BoundedFile.h"
#include "platform/PathText.h"
#include "platform/Text.h"
#include "platform/Utf8File.h"
#include "services/distribution/DistributionLiveFeed.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/games/GameDeliverables.h"
#include "services/games/GameManifest.h"
#include "services/games/GameScaffolder.h"
#include "services/games/GameTemplateText.h"
#include "services/projects/ProjectNameSanitizer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace GameROMStudio {

namespace {

// Sizes of the generated image's parts: the iNES format counts PRG in 16 KB units and CHR in 8 KB
// units, so one of each after the 16-byte header gives 16 + 16384 + 8192 = 24592 bytes.
constexpr qsizetype kPrgBytes = 16384;
constexpr qsizetype kChrBytes = 8192;
constexpr qsizetype kHeaderBytes = 16;
// Far above the largest cartridge image; a bigger file is no ROM to wrap.
constexpr qint64 kMaxImportBytes = 16 * 1024 * 1024;

QString writeFailure(const QString& path, const QString& why)
{
    return QStringLiteral("❌ Could not write ") + path + QStringLiteral(": ") + why;
}

// Writes `content` at `relativePath` in `root`, making its folder first.
std::optional<QString> write(const QString& root, const QString& relativePath, const QString& content)
{
    const QString path = PathText::join(root, relativePath);
    // The result of mkpath is not looked at: a folder that could not be made shows up as the
    // failed write below, which carries the reason.
    QDir().mkpath(PathText::parent(path));
    if (const std::optional<QString> failure = Utf8File::writeAtomically(path, content))
        return writeFailure(path, *failure);
    return std::nullopt;
}

// The byte counterpart of write(): it takes a full path and stores the data as it is, which a ROM
// image needs.
std::optional<QString> writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(PathText::parent(path));
    if (const tl::expected<void, QString> written = AtomicFileWriter::write(path, bytes); !written)
        return writeFailure(path, written.error());
    return std::nullopt;
}

void makeExecutable(const QString& path)
{
    // Sets the whole permission set (0755) instead of adding execute bits, so the outcome does not
    // depend on the mode the file was written with.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                    | QFileDevice::ExeOther);
}

// The ROM project's text files, in writing order.
QList<std::pair<QString, QString>> projectFiles(const QString& display, const QString& genre)
{
    using namespace GameTemplateText;
    // The display name is offered under several keys, raw and passed through a helper for line
    // comments, block comments or HTML, so a template must use the key that fits the place where
    // the name lands.
    const AppTemplateText::Values values{{QStringLiteral("__DISPLAY__"), display},
                                         {QStringLiteral("__GENRE__"), genre},
                                         {QStringLiteral("__DISPLAY_LINE__"), commentLine(display)},
                                         {QStringLiteral("__GENRE_LINE__"), commentLine(genre)},
                                         {QStringLiteral("__DISPLAY_COMMENT__"), blockComment(display)},
                                         {QStringLiteral("__DISPLAY_HTML__"), htmlText(display)}};
    // Holds the values by reference, so it must not outlive this function; the calls in the list
    // below are finished before the return.
    auto file = [&values](const char* path, const char* resource) {
        return std::pair{QString::fromLatin1(path), read(QStringLiteral("rom/") + QLatin1String(resource), values)};
    };
    return {file("README.md", "README.md"),
            file("src/main.asm", "main.asm"),
            file("src/main.c", "main.c"),
            file("src/nes.cfg", "nes.cfg"),
            file("build_rom.sh", "build_rom.sh"),
            file("run_rom.sh", "run_rom.sh"),
            file("debug_rom.sh", "debug_rom.sh"),
            file("preview/index.html", "index.html"),
            file("preview/emulator.js", "emulator.js"),
            {QStringLiteral("assets/.gitkeep"), QString()},
            {QStringLiteral("rom/.gitkeep"), QString()},
            file(".gitignore", "gitignore")};
}

// The source path passes through commentLine() because it lands in a one-line ";" comment, where a
// line break would turn the rest of the path into assembly.
QString importedASMStub(const QString& source, qint64 byteCount)
{
    return QStringLiteral("; Imported ROM disassembly stub\n; Source: ") + GameTemplateText::commentLine(source)
        + QStringLiteral("\n; Size: ") + QString::number(byteCount)
        + QStringLiteral(" bytes\n; Replace with real disassembly (6502) and rebuild.\n\n.org $8000\n; TODO: decompiled logic\nRTS");
}

} // namespace

// Callers that need the folder of a scaffolded ROM project must go through here instead of
// repeating the rule. Spaces are removed after sanitising, and the result can be empty, which
// scaffoldNewProject() refuses.
QString romFolderName(const QString& name)
{
    return ProjectNameSanitizer::sanitize(name, name).remove(QLatin1Char(' '));
}

void postLive(const QString& title, const QString& detail, const QString& body, DistributionLiveFeed::Outcome outcome)
{
    DistributionLiveFeed::post(title, detail, body, outcome);
}

QByteArray minimalINESROM()
{
    QByteArray rom;
    rom.reserve(kHeaderBytes + kPrgBytes + kChrBytes);
    // The explicit length covers the four magic bytes and the two counts: one PRG bank and one CHR
    // bank. The counts must match what is appended below, since an emulator finds the CHR data
    // from them.
    rom.append("NES\x1A\x01\x01", 6);
    // The remaining ten header bytes are zero, which selects mapper 0 with no trainer between
    // header and PRG.
    rom.append(kHeaderBytes - 6, '\0');

    // Filled with 0xEA, the 6502's NOP, so the space around the short program holds harmless
    // instructions.
    QByteArray prg(kPrgBytes, char(0xEA));
    // LDA #$0F; STA $2001; JMP $8000: rendering on, then loop.
    static constexpr unsigned char program[] = {0xA9, 0x0F, 0x8D, 0x01, 0x20, 0x4C, 0x00, 0x80};
    for (qsizetype i = 0; i < qsizetype(sizeof program); ++i)
        prg[i] = char(program[i]);
    // With mapper 0 a single 16 KB bank shows up at both $8000 and $C000, so the CPU's reset
    // vector at $FFFC is read from offset 0x3FFC. The address is little-endian: low byte 0x00,
    // then high byte 0x80, which starts the program at the beginning of the bank.
    prg[0x3FFC] = char(0x00); // reset vector $8000
    prg[0x3FFD] = char(0x80);
    rom.append(prg);

    QByteArray chr(kChrBytes, '\0');
    // A tile takes 16 bytes, so these 64 bytes make the first four tiles solid in colour 3; the
    // rest stay blank.
    for (qsizetype i = 0; i < 64; ++i)
        chr[i] = char(0xFF);
    rom.append(chr);
    return rom;
}

QVariantMap readINESHeader(const QString& rom)
{
    QFile file(rom);
    QByteArray header;
    // The isFile() test keeps folders out; a missing or unopenable file leaves the header empty
    // and is answered like a short one.
    if (QFileInfo(rom).isFile() && file.open(QIODevice::ReadOnly))
        header = file.read(kHeaderBytes);
    // A short file yields "valid" alone, so callers must not count on the other keys being there.
    if (header.size() < kHeaderBytes)
        return {{QStringLiteral("valid"), false}};
    // A full header with the wrong magic still reports its numbers, with "valid" false. The casts
    // to quint8 keep bytes from 0x80 up from turning negative where char is signed. "mapper" is
    // the upper half of byte 6, so 0x41 gives 4; the image from minimalINESROM() reads as 1, 1 and
    // 0.
    return {{QStringLiteral("valid"), header.startsWith(QByteArrayView("NES\x1A", 4))},
            {QStringLiteral("prgROM"), int(quint8(header.at(4)))},
            {QStringLiteral("chrROM"), int(quint8(header.at(5)))},
            {QStringLiteral("mapper"), int(quint8(header.at(6)) >> 4)}};
}

ToolResult scaffoldNewProject(const QString& name, const QString& genre, const QString& root)
{
    const QString folder = romFolderName(name);
    // Without this check an empty folder name would put the project's files into the root itself.
    if (folder.isEmpty())
        return ToolResult::failure(QStringLiteral("❌ Invalid game name"));
    const QString dir = PathText::join(WorkspaceBoundaryGuard::normalizeWorkspacePath(root), folder);
    QDir().mkpath(dir);
    const QString display = Text::trimmed(name);

    // The first failed write ends the scaffold and leaves the files written so far in place.
    for (const auto& [path, content] : projectFiles(display, genre)) {
        if (const std::optional<QString> failure = write(dir, path, content))
            return ToolResult::failure(*failure);
    }
    // Has to follow the loop above, because permissions can only be set on files that exist.
    for (const char* script : {"build_rom.sh", "run_rom.sh", "debug_rom.sh"})
        makeExecutable(PathText::join(dir, QLatin1String(script)));
    // Gives the project a ROM file before any assembler has run; importROM() later replaces it
    // with the imported bytes.
    if (const std::optional<QString> failure = writeBytes(PathText::join(dir, QStringLiteral("build/game.nes")), minimalINESROM()))
        return ToolResult::failure(*failure);
    const QJsonObject extras{{QStringLiteral("romStudio"), true},
                             {QStringLiteral("toolchain"), QJsonArray{QStringLiteral("cc65"), QStringLiteral("asm6")}}};
    // Written after the sources and the ROM, so in a new folder the manifest appears only once
    // those are in place. Its engine id is what isROMProject() looks for.
    if (const tl::expected<void, QString> written =
            GameManifest::write(dir, QLatin1String(GameEngineIds::nesRomStudio), display, genre, extras);
        !written)
        return ToolResult::failure(writeFailure(PathText::join(dir, QLatin1String(GameManifest::fileName)), written.error()));

    // Neither call affects the result: from here on the scaffold counts as done.
    GameDeliverables::shared().generateDocs(dir);
    GameDeliverables::shared().generateWindowsPort(dir);
    postLive(QStringLiteral("ROM Studio"), QStringLiteral("✅ Scaffolded ") + display, dir, DistributionLiveFeed::Outcome::succeeded);
    return ToolResult::success(
        QStringLiteral("✅ Game ROM Studio — '") + display + QStringLiteral("'\n→ ") + dir
        + QStringLiteral("\n\n• src/main.asm + main.c (6502 / cc65)\n• build_rom.sh → build/game.nes\n"
                         "• preview/ internal emulator (Build → Run → Debug)\n• Windows/ MAUI port + Docs/ auto-generated\n\n"
                         "Next: Build ROM · Run Preview · Edit src/main.asm in Canvas"));
}

ToolResult importROM(const QString& from, const QString& name, const QString& root)
{
    const QString source = WorkspaceBoundaryGuard::normalizeWorkspacePath(from);
    if (!QFileInfo(source).isFile())
        return ToolResult::failure(QStringLiteral("❌ ROM not found: ") + source);
    // Read before anything is created, so that a file that cannot be used leaves nothing behind.
    const std::optional<QByteArray> bytes = BoundedFile::read(source, kMaxImportBytes);
    if (!bytes)
        return ToolResult::failure(QStringLiteral("❌ Could not read the ROM (unreadable or over 16 MB): ") + source);

    // Without a name the ROM's own file name serves, extension included, before it is sanitised.
    const QString base = name.isEmpty() ? PathText::lastComponent(source) : name;
    // The "ROM" suffix means this name is never empty, even when sanitising leaves nothing of the
    // base.
    const QString projectName = ProjectNameSanitizer::sanitize(base, base).remove(QLatin1Char(' ')) + QStringLiteral("ROM");
    // Must come before the writes below, since it puts its own placeholder at build/game.nes and
    // would otherwise overwrite the imported ROM. It also posts its own feed entry, so an import
    // that succeeds shows up twice.
    ToolResult scaffolded = scaffoldNewProject(projectName, QStringLiteral("Imported ROM"), root);
    if (!scaffolded.ok)
        return scaffolded;

    // The folder the scaffold wrote, which its own naming rule may spell differently.
    const QString dir = PathText::join(WorkspaceBoundaryGuard::normalizeWorkspacePath(root), romFolderName(projectName));
    const QString original = PathText::join(dir, QStringLiteral("rom/original.nes"));
    // A failure from here on leaves the scaffolded project on disk, without some or all of the
    // imported parts.
    if (const std::optional<QString> failure = writeBytes(original, *bytes))
        return ToolResult::failure(*failure);
    if (const std::optional<QString> failure =
            write(dir, QStringLiteral("src/imported.asm"), importedASMStub(source, bytes->size())))
        return ToolResult::failure(*failure);
    // Run plays the imported ROM until the next build replaces it.
    if (const std::optional<QString> failure = writeBytes(PathText::join(dir, QStringLiteral("build/game.nes")), *bytes))
        return ToolResult::failure(*failure);

    postLive(QStringLiteral("ROM Import"), QStringLiteral("✅ Imported ROM"), original, DistributionLiveFeed::Outcome::succeeded);
    scaffolded.text += QStringLiteral("\n\nImported: ") + original + QStringLiteral(" (") + QString::number(bytes->size())
        + QStringLiteral(" bytes)\nEdit src/imported.asm and rebuild.");
    return scaffolded;
}

bool isROMProject(const QString& path)
{
    // The manifest decides when it names the ROM engine; with another engine or no manifest, a
    // build_rom.sh file in the folder is enough.
    if (const std::optional<GameManifest> manifest = GameScaffolder::readManifest(path);
        manifest && manifest->engine == QLatin1String(GameEngineIds::nesRomStudio))
        return true;
    return QFileInfo(PathText::join(WorkspaceBoundaryGuard::normalizeWorkspacePath(path), QStringLiteral("build_rom.sh")))
        .isFile();
}

ToolResult scaffoldFullStackGame(const QString& engine, const QString& name, const QString& genre, const QString& root)
{
    ToolResult scaffolded = GameScaffolder::scaffold(engine, name, genre, root);
    if (!scaffolded.ok)
        return scaffolded;

    // The folder the game was written to: the ROM studio names its own, the other
    // engines take the scaffold's folder name.
    const bool rom = GameScaffolder::scaffoldEngine(GameScaffolder::scaffoldKey(engine))
        == QLatin1String(GameEngineIds::nesRomStudio);
    // The wrong rule here would send the port and documents to a folder the game is not in,
    // because the two may spell the same name differently.
    const QString folder = rom ? romFolderName(name) : GameScaffolder::folderName(name);
    const QString dir = PathText::join(WorkspaceBoundaryGuard::normalizeWorkspacePath(root), folder);

    GameDeliverables::shared().generateWindowsPort(dir);
    GameDeliverables::shared().generateDocs(dir);
    // Adds a C# Windows game inside the game's own folder: for the folder "MyGame" it is
    // scaffolded under the name "MyGameWin". The match is case-sensitive, and the result is
    // dropped, so a failure here does not change what the caller gets.
    if (engine.contains(QLatin1String("godot")) || engine.contains(QLatin1String("swift")))
        GameScaffolder::scaffold(QLatin1String(GameEngineIds::windowsCsharp), folder + QStringLiteral("Win"), genre, dir);
    scaffolded.text += QStringLiteral("\n\n✅ Windows MAUI port + full Docs/ bundled.");
    return scaffolded;
}

ToolResult scaffoldGame(const QString& engine, const QString& name, const QString& genre, const QString& root)
{
    // ROM projects skip the full-stack path because scaffoldNewProject() already makes the
    // documents and the Windows port itself.
    if (engine == QLatin1String(GameEngineIds::nesRomStudio) || engine == QLatin1String("nes_rom"))
        return scaffoldNewProject(name, genre, root);
    // Only these exact ids get the full-stack extras; another spelling falls through to the plain
    // scaffold below.
    if (engine == QLatin1String(GameEngineIds::godot3d) || engine == QLatin1String(GameEngineIds::swift3d))
        return scaffoldFullStackGame(engine, name, genre, root);
    return GameScaffolder::scaffold(engine, name, genre, root);
}

} // namespace GameROMStudio
