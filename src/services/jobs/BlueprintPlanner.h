#pragma once

#include "models/ModelProfile.h"
#include "models/PlanOption.h"
#include "services/jobs/MissionBlueprint.h"
#include "services/jobs/MissionManifest.h"
#include "services/jobs/ModelCallRace.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

class QObject;

// Plans a mission before any code is written: an architect model drafts a blueprint of
// jobs as JSON, and a fixed six-job blueprint stands in whenever its answer is late,
// fails or cannot be read, so the mission flows always get a usable plan. Around it: the
// read-only discovery of a project, the summary shown to the user, the approval choices
// and the context each scheduled job starts with. No state.
namespace BlueprintPlanner {

// The architect gets this long to answer, not counting the profile's resolution.
inline constexpr std::chrono::milliseconds kBlueprintTimeout{45000};

// The model registry as the planner reads it: the stored profiles in their order and
// the registry's resolution of a profile to one that can serve (none: used as it is).
// The registry lives above this area, so the caller copies these out of it.
struct ArchitectRegistry {
    QList<ModelProfile> profiles;
    ModelCallRace::ProfileResolver resolve;
};

// The first registry profile with "fable" in its lower-cased name or in its model id as
// stored; the built-in Darir 5 preset without a registry or a match.
ModelProfile architectProfile(const std::optional<ArchitectRegistry>& registry);

// Asks the architect profile (never the caller's `profile`, which is kept for the
// callers' sake) for a blueprint of `prompt`, racing the call against `limit` on the
// shared clock. The fallback blueprint when the limit passes, the call fails or the reply
// cannot be read; when the limit wins, returns once the cancelled call has ended. Never
// fails.
QCoro::Task<MissionBlueprint> generate(QObject* context, QString prompt, QString discovery, ModelProfile profile,
                                       std::optional<ArchitectRegistry> registry,
                                       std::chrono::milliseconds limit = kBlueprintTimeout);

// The blueprint in a reply that is one JSON object of the reply format (Markdown fences
// removed first), its first 20 jobs kept; none when anything in it is of the wrong type,
// a job lacks its id or title, or it has no jobs. Exposed for tests.
std::optional<MissionBlueprint> parseBlueprintJSON(const QString& reply, const QString& prompt,
                                                   const QString& discovery);
// The six-job blueprint of a request, its tests chosen by its Apple or Python words.
// Exposed for tests.
MissionBlueprint fallbackBlueprint(const QString& prompt, const QString& discovery);

// The Markdown summary stored in every blueprint and shown to the user.
QString summaryMarkdown(const MissionBlueprint& blueprint);

// The approval choices: run the first job only, run the whole manifest, revise or skip.
QList<PlanOption> planOptions(const MissionBlueprint& blueprint);

// The system context with which one scheduled mission job starts its agent run.
QString roleSystemContext(const MissionJob& job, const MissionManifest& manifest);

// Read-only notes on a project folder: its repository index, the first readme and its
// project markers; a one-line notice for a folder that does not exist. Synchronous file
// work: not on the main thread.
QString discoverProject(const QString& root);

} // namespace BlueprintPlanner
