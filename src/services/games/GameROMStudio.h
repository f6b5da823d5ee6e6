#pragma once

#include "services/distribution/DistributionLiveFeed.h"
#include "services/tools/ShellRunner.h"
#include "services/tools/ToolResult.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <optional>

class CancelToken;

// NES ROM projects: 6502 assembly and an optional cc65 C source, a build script that
// makes an iNES file, a browser preview page and the game manifest; existing .nes files
// wrapped in such a project; and the full-stack creation of a game of any engine with
// its Windows port and documents. No state; every operation writes files and blocks, so
// it runs on a worker, never the main thread. Progress lines go to the live feed through
// the "duzive.distributionLog" notification.
namespace GameROMStudio {

// The ROM project's folder name for a game name: the sanitised project name without spaces.
QString romFolderName(const QString& name);

// Writes a new ROM project for `name` under `root` (an existing one is overwritten) with
// the starter iNES image in build/game.nes, its manifest, documents and Windows port.
// "✅ Game ROM Studio — '…'" with the next steps; a failure, "❌ Invalid game name" or
// "❌ Could not write …", is not ok.
ToolResult scaffoldNewProject(const QString& name, const QString& genre, const QString& root);

// Wraps the .nes file at `from` in a new ROM project named after `name` (the file's name
// when empty) plus "ROM": the file is kept as rom/original.nes and is what build/game.nes
// plays until the next build. The source is only read. A failure ("❌ ROM not found: …"
// when there is no such file) is not ok.
ToolResult importROM(const QString& from, const QString& name, const QString& root);

// The folder's manifest names the ROM engine, or the folder holds a "build_rom.sh".
bool isROMProject(const QString& path);

// Scaffolds a game of `engine` and adds its Windows port and documents; Godot and
// SceneKit games ("godot" or "swift" in the engine text) also get a Windows C# companion
// game inside their folder. The scaffold's report with one line added, or its failure.
ToolResult scaffoldFullStackGame(const QString& engine, const QString& name, const QString& genre, const QString& root);

// A new game of `engine` as the studio and the agent create one: a ROM project for
// "nes_rom_studio" and "nes_rom", the full-stack game for "godot_3d" and "swift_3d"
// (compared exactly), else the plain scaffold with the engine as its type.
ToolResult scaffoldGame(const QString& engine, const QString& name, const QString& genre, const QString& root);

// The starter iNES image: 16-byte header, one 16 KB PRG bank that enables rendering and
// loops, one 8 KB CHR bank (24,592 bytes).
QByteArray minimalINESROM();

// The iNES header of the file at `rom`: "valid" (Bool), and when the file holds at least
// 16 bytes also "prgROM", "chrROM" and "mapper" (the low nibble, from byte 6) (Int).
QVariantMap readINESHeader(const QString& rom);

// A line of the live feed: the "duzive.distributionLog" notification with its title,
// detail, body and how the step ended. Any thread.
void postLive(const QString& title, const QString& detail, const QString& body,
              DistributionLiveFeed::Outcome outcome = DistributionLiveFeed::Outcome::status);

// ---- building, running and debugging ---------------------------------------------------
// Each blocks until its commands return: worker threads only. `cancel` (else the current
// tool call's token) stops what they run.

struct BuildResult {
    bool ok = false;      // the script ran to a good end and build/game.nes is there
    QString message;      // the report for the user
    std::optional<QString> romPath; // build/game.nes, when ok
};

// Runs the project's build_rom.sh and reports whether build/game.nes came out of it. A
// script that failed, was stopped or ran out of time is a failed build, even beside an
// older ROM. The script has `timeLimit`, the shell runner's usual one.
BuildResult build(const QString& projectPath, const CancelToken* cancel = nullptr,
                  std::chrono::milliseconds timeLimit = ToolExecutor::kCommandTimeLimit);

// Serves the project's preview page on a local port and opens it in the browser with
// the project's build/game.nes; a project without a preview page goes to an installed
// NES emulator instead.
ToolResult run(const QString& projectPath, const CancelToken* cancel = nullptr);

// Plays `rom` in fceux until it is closed; the install hint when there is none.
ToolResult launchExternalEmulator(const QString& rom, const CancelToken* cancel = nullptr);

// Builds, writes "debug/state.json" (the ROM, its size and header, the fixed CPU and PPU
// values and the GPU overlay setting) and opens the preview in debug mode on the port
// after the run port, keeping a debug server of ours that already serves the project.
ToolResult debug(const QString& projectPath, const CancelToken* cancel = nullptr);

// The preferred ports of a project's preview (8870 to 9069) and debug preview (the next
// port), stable for the life of the process.
quint16 runPort(const QString& projectPath);
quint16 debugPort(const QString& projectPath);

// The folder the previews serve: the project's preview/ page with its build/ folder
// beside it, so that the page's "../build/game.nes" is the project's ROM and nothing
// else of the project is served. Rebuilt on every call, in the application's cache
// folder; none (with why) when it cannot be made.
std::optional<QString> previewRoot(const QString& projectPath, QString* failure = nullptr);

} // namespace GameROMStudio
