/*
 * Turns a typed engine name into a starter game on disk. The text becomes a lookup key, an alias
 * table maps the key to an engine id, and the id picks the template whose files are written,
 * followed by the manifest. ROM games leave this path and are handed to the ROM studio. A second
 * table maps engine text to the way a game is played, and levels can be added to a game folder
 * later. The tables are constant and nothing is remembered between calls, so the files on disk are
 * the only result.
 */
#include "services/games/GameScaffolder.h"

#include "models/GameEngineIds.h"
#include "platform/AtomicFileWriter.h"
#include "platform/PathText.h"
#include "platform/Utf8File.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/games/GameLevel.h"
#include "services/games/GameROMStudio.h"
#include "services/games/GameTemplates.h"

#include <QDir>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <array>

namespace GameScaffolder {

namespace {

// An initializer_list is only a view of its words. They live as long as the static table that is
// initialised in place, so build rows there and not from temporary lists.
struct ScaffoldRow {
    const char* engine;
    std::initializer_list<const char*> keys;
};

// Compared for equality with the scaffolding key, top to bottom.
const std::array<ScaffoldRow, 8>& scaffoldRows()
{
    // Keys must be written as scaffoldKey produces them, lower-case with "_" for spaces, or they
    // can never match. No alias stands in two rows, so the order of rows does not affect the
    // result.
    static const std::array<ScaffoldRow, 8> rows{{
        {GameEngineIds::godot3d, {"godot", "godot_3d", "godot3d", "3d_game_godot"}},
        {GameEngineIds::web3d, {"web_3d", "threejs", "browser_game", "html5_game"}},
        {GameEngineIds::swift3d, {"swift_3d", "scenekit", "apple_game", "ios_game_3d", "mac_game_3d"}},
        {GameEngineIds::windowsCsharp, {"windows_csharp", "windows_c#", "csharp_windows", "win_csharp", "windows_game"}},
        {GameEngineIds::unity3d, {"unity", "unity_3d"}},
        {GameEngineIds::game2d, {"2d_game", "pygame"}},
        {GameEngineIds::pacman2d, {"pacman_2d", "pacman", "pac-man"}},
        {GameEngineIds::nesRomStudio, {"nes_rom", "rom_studio", "nes_rom_studio", "6502", "assembly_game"}},
    }};
    return rows;
}

struct PlayRow {
    PlayAction action;
    std::initializer_list<const char*> keys;
};

// Narrower than the scaffolding table: some aliases scaffold a game that they do not play.
const std::array<PlayRow, 7>& playRows()
{
    // "3d_game_godot", "html5_game", "ios_game_3d" and "mac_game_3d" have a scaffold row but none
    // here. Pac-Man shares the web row because it is played in the browser.
    static const std::array<PlayRow, 7> rows{{
        {PlayAction::openInGodot, {"godot", "godot_3d", "godot3d"}},
        {PlayAction::webPreview, {"web_3d", "threejs", "browser_game", "pacman_2d", "pacman", "pac-man"}},
        {PlayAction::xcodeBuild, {"swift_3d", "scenekit", "apple_game"}},
        {PlayAction::dotnetRun, {"windows_csharp", "windows_c#", "csharp_windows", "win_csharp", "windows_game"}},
        {PlayAction::pygame, {"2d_game", "pygame"}},
        {PlayAction::romRun, {"nes_rom", "rom_studio", "nes_rom_studio", "6502", "assembly_game"}},
        {PlayAction::unityText, {"unity", "unity_3d"}},
    }};
    return rows;
}

bool matchesAny(const QString& key, std::initializer_list<const char*> keys)
{
    for (const char* candidate : keys) {
        // The whole text must match, including case: "godot 4" does not find "godot".
        if (key == QLatin1String(candidate))
            return true;
    }
    return false;
}

// At most this many written paths are named in a report; the rest are counted.
constexpr qsizetype kListedPaths = 15;

QString report(const QString& type, const QString& name, const QString& dir, const QStringList& written)
{
    QStringList lines;
    // With 18 files the report names 15 and ends the list with "…+3 more", while the heading still
    // gives 18. Both arguments of std::min must have the same type, hence the qsizetype constant.
    for (qsizetype i = 0; i < std::min(kListedPaths, written.size()); ++i)
        lines.append(QStringLiteral("  • ") + written.at(i));
    QString text = QStringLiteral("✅ 3D GAME STUDIO — ") + type + QStringLiteral(" '") + name + QStringLiteral("'\n→ ")
        + dir + QStringLiteral("\n\nFiles (") + QString::number(written.size()) + QStringLiteral("):\n")
        + lines.join(QLatin1Char('\n'));
    if (written.size() > kListedPaths)
        text += QStringLiteral("\n  • …+") + QString::number(written.size() - kListedPaths) + QStringLiteral(" more");
    return text + QStringLiteral("\n\nNext: build_game then play. Agent can write_file to add levels, enemies, UI.");
}

QString writeFailure(const QString& path, const QString& why)
{
    return QStringLiteral("❌ Could not write ") + path + QStringLiteral(": ") + why;
}

// Writes the files in order and the manifest last, and reports them. A file that cannot
// be written ends the scaffold with that failure: a game missing a file is no game.
ToolResult writeFiles(const ProjectFileSet& files, const QString& dir, const QString& type, const QString& name,
                      const QString& genre, const QJsonObject& manifestExtras)
{
    // Holds the paths relative to the game folder, for the report; the full path is used only for
    // writing and in failure texts.
    QStringList written;
    for (const ProjectFile& file : files) {
        const QString fullPath = PathText::join(dir, file.path);
        // The result is not checked here, because a folder that could not be made shows up as a
        // failed write on the next step.
        QDir().mkpath(PathText::parent(fullPath));
        if (const std::optional<QString> failure = Utf8File::writeAtomically(fullPath, file.content))
            return ToolResult::failure(writeFailure(fullPath, *failure));
        written.append(file.path);
    }
    // Failures above return before this point, so an aborted scaffold writes no manifest. The
    // files it had already written stay in the folder.
    if (const tl::expected<void, QString> manifest = GameManifest::write(dir, type, name, genre, manifestExtras); !manifest)
        return ToolResult::failure(writeFailure(PathText::join(dir, QLatin1String(GameManifest::fileName)), manifest.error()));
    written.append(QLatin1String(GameManifest::fileName));
    return ToolResult::success(report(type, name, dir, written));
}

} // namespace

// "Web 3D" becomes "web_3d". Each space gives its own "_", so two spaces in a row give two and
// then match no alias.
QString scaffoldKey(const QString& type)
{
    return type.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
}

std::optional<QString> scaffoldEngine(const QString& key)
{
    for (const ScaffoldRow& row : scaffoldRows()) {
        if (matchesAny(key, row.keys))
            return QString::fromLatin1(row.engine);
    }
    return std::nullopt;
}

// Spaces are not replaced as they are for scaffolding: "web_3d" gives the web preview, but "Web
// 3D" becomes "web 3d" and gives none.
std::optional<PlayAction> playAction(const QString& engine)
{
    const QString key = engine.toLower();
    for (const PlayRow& row : playRows()) {
        if (matchesAny(key, row.keys))
            return row.action;
    }
    return std::nullopt;
}

// "Star Quest 2!" becomes "StarQuest2". Dots and slashes are dropped too, so the result is a
// single folder name and cannot lead out of the root. Different names can share a folder, as "My
// Game" and "MyGame" do.
QString folderName(const QString& name)
{
    static const QRegularExpression outside(QStringLiteral("[^A-Za-z0-9_-]"));
    return QString(name).remove(QLatin1Char(' ')).remove(outside);
}

// "2048-Clone" loses its hyphen and becomes "Game2048Clone", since a C# identifier cannot start
// with a digit. The empty case must come first because front() needs a character, and the cut
// comes last so that the 48 characters include the prefix.
QString sanitizeProjectNameForCSharp(const QString& folderName)
{
    static const QRegularExpression outside(QStringLiteral("[^A-Za-z0-9_]"));
    QString ns = QString(folderName).remove(outside);
    if (ns.isEmpty())
        return QStringLiteral("WindowsGame");
    if (ns.front().isDigit())
        ns.prepend(QLatin1String("Game"));
    return ns.left(48);
}

std::optional<GameManifest> readManifest(const QString& folder)
{
    return GameManifest::read(folder);
}

QString unknownEngineText(const QString& type)
{
    return QStringLiteral("Error: unknown game engine '") + type + QStringLiteral("'.\nUse: ")
        + GameEngineIds::all().join(QStringLiteral(", "));
}

ToolResult scaffold(const QString& type, const QString& name, const QString& genre, const QString& rootPath)
{
    const QString key = scaffoldKey(type);
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(rootPath);
    const QString folder = folderName(name);
    // A name such as "!!!" has nothing left after cleaning. It is refused before anything is
    // created, as the game would have no folder of its own.
    if (folder.isEmpty())
        return ToolResult::failure(QStringLiteral("Error: invalid game name"));
    const QString dir = PathText::join(root, folder);
    QDir().mkpath(dir);

    const std::optional<QString> engine = scaffoldEngine(key);
    if (!engine)
        return ToolResult::failure(unknownEngineText(type));

    ProjectFileSet files;
    QJsonObject extras;
    if (*engine == QLatin1String(GameEngineIds::godot3d)) {
        files = GameTemplates::godot3D(name, genre);
    } else if (*engine == QLatin1String(GameEngineIds::web3d)) {
        files = GameTemplates::web3DGame(name, genre);
    } else if (*engine == QLatin1String(GameEngineIds::swift3d)) {
        // The Swift and C# templates take the cleaned folder name besides the name as typed; the
        // other templates here need only the latter.
        files = GameTemplates::swiftSceneKitGame(folder, name, genre);
    } else if (*engine == QLatin1String(GameEngineIds::windowsCsharp)) {
        files = GameTemplates::windowsCSharpGame(folder, name, genre);
    } else if (*engine == QLatin1String(GameEngineIds::unity3d)) {
        files = GameTemplates::unity3DStub(name, genre);
        // Only Unity adds entries to its manifest; for the other engines `extras` stays empty.
        extras = {{QStringLiteral("requiresUnityHub"), true},
                  {QStringLiteral("playableInBrowser"), false},
                  {QStringLiteral("playableFallback"),
                   QStringLiteral("Use Web 3D or Pac-Man 2D in Game Studio for instant browser play")}};
    } else if (*engine == QLatin1String(GameEngineIds::game2d)) {
        files = GameTemplates::pygame2D(name, genre);
    } else if (*engine == QLatin1String(GameEngineIds::pacman2d)) {
        // The template takes no genre, but the manifest written below still gets it.
        files = GameTemplates::pacman2D(name);
    } else {
        // The table can yield only the ROM engine here, so a new scaffold row needs its own branch
        // above or it would create a ROM project. The studio gets the root, not `dir`, because it
        // chooses its own folder and writes its own manifest and report.
        return GameROMStudio::scaffoldNewProject(name, genre, root);
    }
    // The manifest and report get the key, not the engine id: a game created as "ThreeJS" is
    // recorded as "threejs".
    return writeFiles(files, dir, key, name, genre, extras);
}

// The game's engine and manifest are not consulted, so this works on any folder. mkpath also
// creates missing parents, and a failure to do so is reported by the write that follows.
ToolResult addLevel(const QString& gamePath, const QString& levelName, const QString& description)
{
    const QString levels = PathText::join(WorkspaceBoundaryGuard::normalizeWorkspacePath(gamePath), QStringLiteral("levels"));
    const QString path = PathText::join(levels, GameLevel::fileName(levelName));
    QDir().mkpath(levels);
    if (const tl::expected<void, QString> written = AtomicFileWriter::write(path, GameLevel::json(levelName, description));
        !written)
        return ToolResult::failure(writeFailure(path, written.error()));
    return ToolResult::success(QStringLiteral("✅ Level → ") + path
                               + QStringLiteral("\nAgent can edit scripts to load this level."));
}

} // namespace GameScaffolder
