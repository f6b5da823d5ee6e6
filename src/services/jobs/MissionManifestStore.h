#pragma once

#include "services/jobs/MissionManifest.h"

#include <QString>
#include <optional>

// The mission file of a project, "<project>/.vodozev/mission.json": one mission per
// project, written whole and atomically, read all or nothing. Synchronous, no state.
namespace MissionManifestStore {

// The file of the project at `projectRoot` (normalised to the workspace).
QString manifestPath(const QString& projectRoot);
// Writes a copy stamped with the current time as `updatedAt` (pretty-printed, sorted
// keys) and logs it; the caller's manifest keeps its own stamp. A failed write is not
// reported to the caller: it is logged as an error and the previous file stays.
void save(const QString& projectRoot, const MissionManifest& manifest);
// The project's mission; nothing when the file is missing, unreadable or breaks the
// reading rules. A file that is not JSON at all is set aside; JSON that does not read as
// a mission stays where it is until a save replaces it. Nothing is shown or logged.
std::optional<MissionManifest> load(const QString& projectRoot);
// True when the project's mission reads, its status may be continued and at least one
// job is queued, running or blocked.
bool hasResumableMission(const QString& projectRoot);

} // namespace MissionManifestStore
