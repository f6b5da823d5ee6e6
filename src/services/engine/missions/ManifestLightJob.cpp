#include "services/engine/missions/ManifestLightJob.h"

#include "platform/Text.h"

namespace {

// The confirmed plan is cut here so one job's result cannot flood the chat.
constexpr qsizetype kArchitecturePlanCharacters = 6000;
constexpr qsizetype kConfirmedPromptCharacters = 200;

} // namespace

namespace ManifestLightJob {

bool runsWithoutModel(MissionRole role)
{
    return role == MissionRole::explore || role == MissionRole::architect;
}

QString discoveryResult(const QString& jobID, const QString& discoveryNotes)
{
    return QStringLiteral("✅ **") + jobID + QStringLiteral("** — Discovery complete (read-only)\n\n") + discoveryNotes;
}

QString architectureResult(const MissionJob& job, const MissionManifest& manifest)
{
    const QString plan = manifest.blueprintSummary.isEmpty()
        ? QStringLiteral("Architecture confirmed for: ") + Text::prefix(job.prompt, kConfirmedPromptCharacters)
        : manifest.blueprintSummary;
    return QStringLiteral("✅ **") + job.id + QStringLiteral("** — Architecture & plan (from approved blueprint)\n\n")
        + Text::prefix(plan, kArchitecturePlanCharacters);
}

QString plainResult(const QString& jobID)
{
    return QStringLiteral("Job ") + jobID + QStringLiteral(" complete.");
}

} // namespace ManifestLightJob
