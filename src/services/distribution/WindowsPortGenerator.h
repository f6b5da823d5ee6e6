#pragma once

#include "services/tools/ToolResult.h"

#include <QString>

// Writes the Windows port of a project: a .NET MAUI solution with its sources, build, run
// and setup scripts, Inno Setup and NSIS scripts, a manifest, a guide and an architecture
// PDF, all in the project's "Windows" folder, every generated file afresh. Files it does
// not write (the published payload, built installers) are left alone. Blocks (worker
// threads); every step is posted as a "Windows Scaffold" live entry.
namespace WindowsPortGenerator {

// "✅ Windows MAUI scaffold ready → <port folder>" with four lines on what it holds; not ok
// with "❌ Project folder not found: <path>" when the folder is missing (nothing is
// written), or "❌ Windows port incomplete — could not write: <paths>" when folders or files
// could not be made, their paths relative to the project and separated by ", ".
ToolResult generatePort(const QString& projectPath);

// How many lines, and characters, of "Docs/ARCHITECTURE.md" the port carries as its hint.
inline constexpr qsizetype kHintCharacters = 4000;
inline constexpr qsizetype kHintLines = 40;
QString architectureHint(const QString& architectureText);

} // namespace WindowsPortGenerator
