#pragma once

#include <QString>

// What the application knows about project folders beyond the registry's list.
namespace KnownProjectsRegistry {

// True when `path` is the program's own source tree (the folder "DUZIVE_SOURCE_ROOT"
// names) or lies inside it; false for an empty path and when the variable is unset.
bool isDuziveSourcePath(const QString& path);

} // namespace KnownProjectsRegistry
