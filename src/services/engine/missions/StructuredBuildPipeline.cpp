/*
 * Derives one Status from the live state by a chain of tests in which the first match wins, so
 * their order is part of the result. Without a run the answer is complete or idle. During a run
 * the research and planning phases come first, then an army with open slots, then the testing
 * phases, and implementation takes the rest. Phases are recognised by words inside their text,
 * army stages by the specialty and status of the slots. Nothing is cached: each call reads the
 * state afresh.
 */
#include "services/engine/missions/StructuredBuildPipeline.h"

#include "platform/Text.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/missions/MissionCoordinator.h"
#include "services/jobs/DedeDaZezuzavCoordinator.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace {

using StructuredBuildPipeline::Stage;
using StructuredBuildPipeline::Status;
using DedeDaZezuzavCoordinator::Specialty;

// Shared by humanWorkerLabel and slotStage, so a stage reads the same whether or not one of its
// workers is running.
const QString kBuildingXcode = QStringLiteral("Building Xcode project…");
const QString kCreatingDocs = QStringLiteral("Creating documentation…");
const QString kResearching = QStringLiteral("Researching best approach…");
const QString kSmokeTests = QStringLiteral("Running smoke tests…");

// What a worker of this specialty is doing, in the user's words; a file-operations
// worker says what its slot is about.
QString humanWorkerLabel(Specialty specialty, const QString& title)
{
    switch (specialty) {
    case Specialty::research:
        return kResearching;
    case Specialty::architecture:
        return QStringLiteral("Planning architecture…");
    case Specialty::implementation:
        return kBuildingXcode;
    case Specialty::fileOperations: {
        // A title of blanks only counts as none and gets the Xcode text; "  Add icons " becomes
        // "Add icons".
        const QString trimmed = Text::trimmed(title);
        return trimmed.isEmpty() ? kBuildingXcode : trimmed;
    }
    case Specialty::testing:
        return kSmokeTests;
    case Specialty::documentation:
        return kCreatingDocs;
    }
    return kBuildingXcode;
}

// A stage with its general text, shown when no slot is running.
struct SlotStage {
    Stage stage;
    QString text;
};

SlotStage slotStage(Specialty specialty)
{
    switch (specialty) {
    case Specialty::research:
        return {Stage::research, kResearching};
    // An architecture worker counts as documentation here, though its own label speaks of
    // planning. The planning stage comes only from the phase text in status().
    case Specialty::architecture:
    case Specialty::documentation:
        return {Stage::documentation, kCreatingDocs};
    case Specialty::testing:
        return {Stage::testing, kSmokeTests};
    case Specialty::implementation:
    case Specialty::fileOperations:
        break;
    }
    return {Stage::implementation, kBuildingXcode};
}

// The first slot in list order whose status passes the test, or null. The pointer leads into the
// caller's list and holds only while that list is unchanged.
const DedeDaZezuzavCoordinator::WorkerSlot* firstSlot(const QList<DedeDaZezuzavCoordinator::WorkerSlot>& slots,
                                                      const std::function<bool(const QString&)>& status)
{
    const auto found = std::find_if(slots.cbegin(), slots.cend(),
                                    [&status](const DedeDaZezuzavCoordinator::WorkerSlot& slot) {
                                        return status(slot.status);
                                    });
    return found == slots.cend() ? nullptr : &*found;
}

// The army decides the stage while some of its slots are still to complete.
std::optional<Status> armyStatus(const MissionCoordinator& missions)
{
    const std::optional<DedeDaZezuzavCoordinator::Mission>& army = missions.armyMission();
    // An empty result hands the decision back to the phase tests in status(). The check for no
    // slots also protects the division below.
    if (!army || army->slots.isEmpty() || army->completedCount >= army->slots.size())
        return std::nullopt;
    const QList<DedeDaZezuzavCoordinator::WorkerSlot>& slots = army->slots;
    const auto* running = firstSlot(slots, [](const QString& status) { return status == QLatin1String("running"); });
    const auto* queued = firstSlot(slots, [](const QString& status) { return status == QLatin1String("queued"); });
    // With nothing running, the first slot that is not done sets the stage, whatever else its
    // status says.
    const auto* staged
        = running ? running : firstSlot(slots, [](const QString& status) { return status != QLatin1String("done"); });
    // The fallback covers slots that all read "done" while completedCount still lags behind them.
    const SlotStage stage = staged ? slotStage(staged->specialty) : SlotStage{Stage::implementation, kBuildingXcode};

    Status status;
    status.stage = stage.stage;
    status.now = running ? humanWorkerLabel(running->specialty, running->title) : stage.text;
    // The whole label is put in lower case to follow "Then", a slot's own title included: "Running
    // smoke tests…" becomes "Then running smoke tests…".
    status.next = queued ? QStringLiteral("Then ") + humanWorkerLabel(queued->specialty, queued->title).toLower()
                         : QStringLiteral("Verify build and sync project to cloud");
    // Two of four slots completed give 0.15 + 0.75 * 2 / 4 = 0.525. As completedCount is below the
    // slot count here, the value stays under 0.9.
    status.fraction = std::min(0.15 + 0.75 * army->completedCount / double(slots.size()), 0.95);
    return status;
}

QString nonEmptyOr(const QString& text, const QString& otherwise)
{
    return text.isEmpty() ? otherwise : text;
}

} // namespace

namespace StructuredBuildPipeline {

QString stageWord(Stage stage)
{
    switch (stage) {
    case Stage::idle:
        return QStringLiteral("idle");
    case Stage::research:
        return QStringLiteral("research");
    case Stage::documentation:
        return QStringLiteral("documentation");
    case Stage::planning:
        return QStringLiteral("planning");
    case Stage::implementation:
        return QStringLiteral("implementation");
    case Stage::testing:
        return QStringLiteral("testing");
    case Stage::syncing:
        return QStringLiteral("syncing");
    case Stage::complete:
        return QStringLiteral("complete");
    }
    return QStringLiteral("idle");
}

Status status(const LiveState& live, const MissionCoordinator& missions)
{
    const JobProgressSnapshot& progress = live.jobProgress();
    if (!live.isRunning()) {
        // Only the front job, the newest, is looked at. If it failed or was cancelled the result
        // is idle with the status line, even when an older job is done.
        if (!live.jobs().isEmpty() && live.jobs().first().status == JobStatus::done)
            return {Stage::complete, QStringLiteral("Last run finished"),
                    QStringLiteral("Send another task or open the project in Xcode"), 1.0};
        return {Stage::idle, live.statusLine(), QStringLiteral("Send a build task — I'll research, document, then implement"),
                0.0};
    }

    // Lower case once, so that "Research" and "research" both match the words below.
    const QString phase = progress.phase.toLower();
    // Tested before the army, so a research phase prevails over open slots. The max is a floor for
    // the bar: 0.03 shows as 0.08, while 0.5 stays 0.5.
    if (phase.contains(QLatin1String("research")))
        return {Stage::research, nonEmptyOr(live.compactLiveStatus(), progress.detail),
                QStringLiteral("Write architecture docs, then implement in Xcode project"),
                std::max(progress.fraction, 0.08)};
    if (phase.contains(QLatin1String("blueprint")) || phase.contains(QLatin1String("plan")))
        return {Stage::planning, nonEmptyOr(progress.detail, QStringLiteral("Planning architecture and job manifest")),
                QStringLiteral("Execute manifest jobs on server GPUs"), std::max(progress.fraction, 0.12)};
    // Stands before the testing words: while slots are open, a phase that speaks of verifying does
    // not move the stage to testing.
    if (std::optional<Status> army = armyStatus(missions))
        return *army;
    if (phase.contains(QLatin1String("verify")) || phase.contains(QLatin1String("test"))
        || phase.contains(QLatin1String("smoke")))
        return {Stage::testing, progress.detail, QStringLiteral("Push finished project to server and refresh your temp copy"),
                std::max(progress.fraction, 0.85)};
    // Also takes the "Mission manifest" phase that MissionProgress sets, since it contains none of
    // the words tested above.
    return {Stage::implementation, nonEmptyOr(live.compactLiveStatus(), progress.detail),
            QStringLiteral("Build, smoke-test, then sync to cloud"), std::max(progress.fraction, 0.2)};
}

} // namespace StructuredBuildPipeline
