#pragma once

#include "services/tools/ToolResult.h"

#include <QList>
#include <QString>
#include <optional>

// Opening a Godot project in the Godot it was made for. Godot 3 and Godot 4 read each
// other's projects wrongly (4 converts a 3 project, 3 cannot open a 4 one), so a project
// is only ever opened by a binary of the major version it asks for. Blocking (it asks
// each binary for its version): worker threads only.
namespace GodotLauncher {

struct Binary {
    QString path;
    QString version;         // as the binary printed it, e.g. "4.2.1.stable.official"
    std::optional<int> major; // none when the version could not be read
};

// The Godot major version a "project.godot" asks for: its "config_version" 5 (or later)
// is Godot 4, 3 and 4 are Godot 3; none when the file has no such line.
std::optional<int> requiredMajor(const QString& projectFile);

// The Godot binaries on the search path, "godot" first, then Debian's "godot3", each
// with the version it reports for "--version".
QList<Binary> installed();

// Starts the Godot editor on `projectFile` (in the background, registered with the
// application's children) with the first installed binary of the version it needs.
// "✅ Launching Godot editor", the not-installed text when there is no Godot at all (a
// guide to installing it, not a failure), or a failure naming the version needed and the
// binaries found, or why the editor did not start.
ToolResult open(const QString& projectFile);

} // namespace GodotLauncher
