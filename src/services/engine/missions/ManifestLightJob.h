#pragma once

#include "services/jobs/MissionManifest.h"

#include <QString>

// The texts of the mission jobs that need no model: the read-only discovery of an
// explore job and the architecture an architect job confirms from the approved
// blueprint. Pure; the engine adds the thought lines and reads the project.
namespace ManifestLightJob {

// True for the roles whose jobs are done without a model (explore, architect).
bool runsWithoutModel(MissionRole role);

// "✅ **<id>** — Discovery complete (read-only)", a blank line and the discovery notes.
QString discoveryResult(const QString& jobID, const QString& discoveryNotes);

// "✅ **<id>** — Architecture & plan (from approved blueprint)", a blank line and the
// first 6,000 characters of the blueprint summary; without one, the confirmation of the
// job's prompt cut to 200 characters.
QString architectureResult(const MissionJob& job, const MissionManifest& manifest);

// "Job <id> complete." for every other role.
QString plainResult(const QString& jobID);

} // namespace ManifestLightJob
