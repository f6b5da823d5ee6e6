#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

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
// "✅ Game ROM Studio — '…'" with the next steps, "❌ Invalid game name" or
// "❌ Could not write …".
QString scaffoldNewProject(const QString& name, const QString& genre, const QString& root);

// Wraps the .nes file at `from` in a new ROM project named after `name` (the file's name
// when empty) plus "ROM": the file is kept as rom/original.nes and is what build/game.nes
// plays until the next build. The source is only read. "❌ ROM not found: …" when there
// is no such file.
QString importROM(const QString& from, const QString& name, const QString& root);

// The folder's manifest names the ROM engine, or the folder holds a "build_rom.sh".
bool isROMProject(const QString& path);

// Scaffolds a game of `engine` and adds its Windows port and documents; Godot and
// SceneKit games ("godot" or "swift" in the engine text) also get a Windows C# companion
// game inside their folder. The scaffold's report with one line added, or its error.
QString scaffoldFullStackGame(const QString& engine, const QString& name, const QString& genre, const QString& root);

// The starter iNES image: 16-byte header, one 16 KB PRG bank that enables rendering and
// loops, one 8 KB CHR bank (24,592 bytes).
QByteArray minimalINESROM();

// The iNES header of the file at `rom`: "valid" (Bool), and when the file holds at least
// 16 bytes also "prgROM", "chrROM" and "mapper" (the low nibble, from byte 6) (Int).
QVariantMap readINESHeader(const QString& rom);

} // namespace GameROMStudio
