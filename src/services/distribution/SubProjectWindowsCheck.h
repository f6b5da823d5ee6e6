#pragma once

#include <QString>
#include <optional>

// Whether a sub-project has a Windows side, as the run toolbar asks before it labels its
// buttons and picks the service: a declared kind naming Windows, or a port folder in, at
// or beside the path. Reads the disk on the caller's thread (the work pool).
namespace SubProjectWindowsCheck {

// True when the lower-cased `declaredType` contains "windows", "winui", "maui" or
// "dotnet"; else when the path's port folder exists.
bool isWindowsProject(const QString& projectPath, const std::optional<QString>& declaredType);

// The port folder that belongs to `projectPath` (normalised): the path itself when it
// ends in "/Windows", the part up to the first "/Windows/" inside it, else "Windows" in
// the folder or beside it, else "Windows" in the folder (which may not exist).
QString portFolder(const QString& projectPath);

// The project folder a port is written for: the parent of a path ending in "/Windows",
// the part before the first "/Windows/", else the (normalised) path itself.
QString portedProject(const QString& projectPath);

} // namespace SubProjectWindowsCheck
