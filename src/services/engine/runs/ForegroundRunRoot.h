#pragma once

#include <QString>
#include <optional>

// The folder a foreground run works in, decided from the request and the folder the
// request entry chose, before the run starts. Reads the disk (project folders) and the
// settings; asks no model.
namespace ForegroundRunRoot {

// First hit of seven rules: a fresh folder for a new app build, a project the request
// names explicitly, the found project of an edit request, the fan-control, intended and
// calculator folders, the scaffold root of a direct scaffold, the given root corrected
// against the request, else the given root as it is (the projects folder without one).
QString effective(const QString& prompt, const std::optional<QString>& projectRoot);

} // namespace ForegroundRunRoot
