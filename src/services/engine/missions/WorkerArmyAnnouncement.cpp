/*
 * Builds the Markdown texts for a launched worker army from the caller's numbers and the model
 * presets. Both launch messages pass through withNote, which adds the same model note when all
 * models are in use, so the wording of that note lives in one place.
 */
#include "services/engine/missions/WorkerArmyAnnouncement.h"

#include "models/ModelProfile.h"

#include <QStringList>
#include <algorithm>

namespace {

// Takes the message by value and extends that copy; the blank line makes the note a Markdown
// paragraph of its own.
QString withNote(QString message, bool useAllModels, int usableModels)
{
    if (useAllModels)
        message += QStringLiteral("\n\n") + WorkerArmyAnnouncement::useAllModelsNote(usableModels);
    return message;
}

// The coding team as the registry's presets name it, so the note never lists a model the
// workers cannot be given.
QString codingTeamNames()
{
    // The set only answers membership. The loop runs over the presets because a QSet has no
    // dependable order, and the names should read the same each time.
    const QSet<QUuid> team = ModelProfile::codingTeamPresetIDs();
    QStringList names;
    for (const ModelProfile& preset : ModelProfile::allPresets()) {
        if (team.contains(preset.id))
            names.append(preset.name);
    }
    return names.join(QStringLiteral(", "));
}

} // namespace

namespace WorkerArmyAnnouncement {

QString hyperArmyMessage(int workers, bool useAllModels, int usableModels)
{
    // The worker count is printed as passed, while the number said to run at once comes from the
    // constant, not from the queue.
    return withNote(QStringLiteral("⚡ **Ruvev Odiz** — ") + QString::number(workers)
                        + QStringLiteral(" worker slices (Scaffold / Models / UI / Build / …).\n")
                        + QString::number(kConcurrentFigure)
                        + QStringLiteral(" run at once; queue drains until all finish. Progress = workers completed."),
                    useAllModels, usableModels);
}

QString parallelWorkersMessage(int workers, bool useAllModels, int usableModels)
{
    return withNote(QStringLiteral("✅ **") + QString::number(workers)
                        + QStringLiteral(" workers spawned** — each has a **different job** (scaffold / models / UI / "
                                         "build / tests / etc.).\n")
                        + QString::number(kConcurrentFigure)
                        + QStringLiteral(" run at once; queue drains until all slices finish. Progress = workers "
                                         "completed."),
                    useAllModels, usableModels);
}

QString useAllModelsNote(int usableModels)
{
    // A count of 0 is shown as 1. The number comes from the caller and the names from the presets,
    // so the list does not shrink when fewer models are usable.
    return QStringLiteral("**Use All Models** — ") + QString::number(std::max(usableModels, 1))
        + QStringLiteral(" coding-team models active (") + codingTeamNames()
        + QStringLiteral(").\nImage / NSFW / roleplay models are excluded from parallel workers.\n"
                         "Each slice routes to the best coder for its role (Scaffold→fast, Models→32B, "
                         "Tests→reasoning, etc.).\n"
                         "Remote models without an API key are skipped until you add one in Settings → Models.");
}

} // namespace WorkerArmyAnnouncement
