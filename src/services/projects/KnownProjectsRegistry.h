#pragma once

#include <QString>

// What the application knows about project folders beyond the registry's list.
namespace KnownProjectsRegistry {

// True when `path` is the program's own source tree (the folder "DUZIVE_SOURCE_ROOT"
// names) or lies inside it; false for an empty path and when the variable is unset.
bool isDuziveSourcePath(const QString& path);

// The start-up check of the workspace, once the main window shows: with a usable
// install, writes the Projects folder's readme and drops registry records outside the
// workspace; otherwise does nothing.
void bootstrap();

} // namespace KnownProjectsRegistry
