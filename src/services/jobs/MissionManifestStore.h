#pragma once

#include "services/jobs/MissionManifest.h"

#include <QString>
#include <optional>

// The mission file of a project, "<project>/.vodozev/mission.json": one mission per
// project, written whole and atomically, read all or nothing. Synchronous, no state.
namespace MissionManifestStore {

// The file of the project at `projectRoot` (normalised to the workspace).
QString manifestPath(const QString& projectRoot);
// Writes the manifest (pretty-printed, sorted keys) and logs it. Failures are not
// reported: an atomic write leaves the previous file as it was.
void save(const QString& projectRoot, const MissionManifest& manifest);
// The project's mission; nothing when the file is missing, unreadable or malformed
// (a damaged file is left where it is and nothing is logged).
std::optional<MissionManifest> load(const QString& projectRoot);

} // namespace MissionManifestStore
