#pragma once

#include "services/games/GameManifest.h"
#include "services/tools/ToolResult.h"

#include <QString>
#include <optional>

class CancelToken;

// Starter games written from the engine templates: which engine a typed type or engine
// text means, the game's folder name, the manifest, and the scaffold itself. No state;
// the scaffold writes files and blocks, so it runs on a worker, never the main thread.
namespace GameScaffolder {

// The scaffolding key of a type: lower-cased, every space turned into "_".
QString scaffoldKey(const QString& type);
// The engine id that a scaffolding key stands for (aliases included), or none.
std::optional<QString> scaffoldEngine(const QString& key);

// What playing a game of an engine does; the engine text is only lower-cased (spaces
// stay), and an engine of no row lists the game's folder instead.
enum class PlayAction { openInGodot, webPreview, xcodeBuild, dotnetRun, pygame, romRun, unityText };
std::optional<PlayAction> playAction(const QString& engine);

// The folder name of a game: spaces removed, then everything outside A-Z, a-z, 0-9, "_"
// and "-". May be empty.
QString folderName(const QString& name);
// The C# namespace of a folder name: only A-Z, a-z, 0-9 and "_" kept, "WindowsGame" when
// nothing is left, "Game" before a leading digit, at most 48 characters.
QString sanitizeProjectNameForCSharp(const QString& folderName);

std::optional<GameManifest> readManifest(const QString& folder);

// "Error: unknown game engine '<type>'.\nUse: …" with the canonical ids.
QString unknownEngineText(const QString& type);

// Creates the starter game of engine `type` named `name` in the folder of its name under
// `root`, with its manifest, and returns the report: "✅ 3D GAME STUDIO — …" listing the
// files, the ROM studio's for the ROM engines, or a failure ("Error: invalid game name",
// the unknown-engine text, "❌ Could not write …"), which is not ok.
ToolResult scaffold(const QString& type, const QString& name, const QString& genre, const QString& root);

// ---- playing ------------------------------------------------------------------------
// Each blocks until its commands return (a played game until its window closes): worker
// threads only. `cancel` (else the current tool call's token) stops what they run.

// Builds and starts the game in `path` as its engine plays (see playAction): Godot opens
// the project, web games get a local preview server and a browser, ROM projects their
// preview, pygame and .NET games run until closed, SceneKit games build with xcodegen and
// xcodebuild; Unity games get the Unity Hub text and an unknown engine the folder's
// listing. The text is for the chat or the studio's status line; it is not ok when the
// game did not start: a file the engine needs is missing, a server or editor did not start,
// a command failed. The install guides (no Godot, no .NET SDK, Unity) are answers, not
// failures.
ToolResult build(const QString& engine, const QString& path, const CancelToken* cancel = nullptr);

// Opens the Godot project in `dir` in a Godot whose major version the project asks for.
ToolResult launchGodot(const QString& dir);
// Serves `dir` on a local preview port and opens `entry` there (GamePageOpener: the
// desktop's browser, else the built-in one, else a line that says where to open it).
// `controls` is the game's own keys for the line under the address (none when empty).
ToolResult launchWebGame(const QString& dir, const QString& entry, const QString& controls,
                         const CancelToken* cancel = nullptr);

// Writes "levels/<level name>.json" in the game folder: the name as given, the
// description with double quotes turned into single ones, a spawn point, one enemy, one
// crate and a goal. "✅ Level → <path>…", or the failure "❌ Could not write …".
ToolResult addLevel(const QString& gamePath, const QString& levelName, const QString& description);

} // namespace GameScaffolder
