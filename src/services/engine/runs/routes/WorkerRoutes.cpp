// The rows of the walk once no single-purpose route took the request: mission
// orchestration, the chat-logged local plan, the worker armies, the max-mode local plan
// and the parallel workers. Every spawner that takes the request hands the run off, so
// it ends without a completion line while its jobs work on.

#include "services/engine/runs/routes/WorkerRoutes.h"

#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ProgressReporter.h"
#include "services/engine/missions/MissionCoordinator.h"
#include "services/engine/runs/BackgroundJobs.h"
#include "services/engine/sessions/ChatSessionController.h"
#include "services/engine/runs/LocalPlanAnswer.h"
#include "services/engine/missions/MissionLaunch.h"
#include "services/engine/runs/ForegroundRun.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/DedeDaZezuzavCoordinator.h"
#include "services/resources/ResourceStabilityMonitor.h"
#include "services/routing/ModelRegistry.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/LocalPlanRunner.h"
#include "services/engine/loop/ToolLiveStatus.h"

// Each row awaits one or more spawners or a local plan and turns the outcome into the walk's
// answer: true ends the run, false lets the next row try. The run object carries the state between
// them, with the folder, the readings and the research notes coming in and the hand-off mark or
// the result text going out. Ending the run and handing it off are separate facts, since a
// finished local plan ends the run with no jobs left behind, while a spawner that took the request
// also sets `handedOff`.
QCoro::Task<bool> WorkerRoutes::mission(std::shared_ptr<ForegroundRun> run)
{
    const Parts& parts = m_parts;
    const bool missionHandled = co_await parts.missionLaunch.handleMissionOrchestration(
        run->prompt, run->context, run->root, run->mode, run->profile, run->chatMode, run->reading.promptKind,
        parts.registry());
    // Only a loaded mission keeps working after the run; a plan or a discovery is done.
    if (missionHandled)
        run->handedOff = parts.missions.manifestScheduler() != nullptr;
    co_return missionHandled;
}

// Differs from `maxModePlan` in the flag passed to the plan runner and in what follows: this row
// also stores the result text and fills the bar.
QCoro::Task<bool> WorkerRoutes::chatLoggedPlan(std::shared_ptr<ForegroundRun> run)
{
    const Parts& parts = m_parts;
    const std::optional<ToolResult> summary = co_await parts.agentLoop.localPlans().executeLocalPlan(
        run->prompt, run->root, std::nullopt, true, run->attachments, run->inferred);
    // A missing summary means that no plan applied, so nothing is shown or stored. A summary whose
    // tools failed is still a summary: it is shown and ends the run.
    if (!summary)
        co_return false;
    run->resultText = summary->text;
    LocalPlanAnswer::show(parts.sessions, parts.activity, *summary);
    parts.progress.apply(1.0, QStringLiteral("Complete"), QStringLiteral("Direct tools"), run->profile.name);
    co_return true;
}

// Any summary ends the run, whatever its success flag says. The result text and the bar are left
// as they were.
QCoro::Task<bool> WorkerRoutes::maxModePlan(std::shared_ptr<ForegroundRun> run)
{
    const Parts& parts = m_parts;
    const std::optional<ToolResult> summary = co_await parts.agentLoop.localPlans().executeLocalPlan(
        run->prompt, run->root, std::nullopt, false, run->attachments, run->inferred);
    if (summary)
        LocalPlanAnswer::show(parts.sessions, parts.activity, *summary);
    co_return summary.has_value();
}

// The worker limit is asked with an empty prompt, so the request's text has no part in it, whereas
// `armies` passes the prompt.
QCoro::Task<bool> WorkerRoutes::parallelWorkers(std::shared_ptr<ForegroundRun> run)
{
    const bool workersTaken = co_await m_parts.missionLaunch.spawnParallelWorkers(
        run->prompt, run->context, run->root, run->mode, run->profile, m_parts.background.workerLimit(run->mode, QString()),
        run->reading);
    if (workersTaken)
        run->handedOff = true;
    co_return workersTaken;
}

// A false answer covers two cases: the request may not have an army, or every spawner that was
// asked declined. A stop noticed after a declined spawner answers true, so the later rows do not
// start work for it.
QCoro::Task<bool> WorkerRoutes::armies(std::shared_ptr<ForegroundRun> run)
{
    const Parts& parts = m_parts;
    // The gate's note and the offload hint are shown whether or not an army follows.
    ResourceStabilityMonitor& stability = ResourceStabilityMonitor::shared();
    // The gate receives the worker limit and may return a different count. Everything below uses
    // the adjusted one: with a limit of 4 lowered to 1, the test for at least two workers fails
    // and no army is tried.
    const ResourceStabilityMonitor::HeavyTaskGate gate =
        stability.gateBeforeHeavyTask(run->prompt, m_parts.background.workerLimit(run->mode, run->prompt));
    if (gate.note && !gate.note->isEmpty())
        parts.agentLoop.toolStatus().appendRouteThought(QStringLiteral("🛡 ") + *gate.note);
    if (stability.shouldOffloadToServer(run->prompt))
        parts.agentLoop.toolStatus().appendRouteThought(QStringLiteral("🛡 Remote server has headroom — heavy steps may run on ")
                                  + stability.bestRemoteHost());

    const int workers = gate.adjustedWorkers;
    const bool armyAllowed = run->reading.promptKind == PromptIntentRouter::Kind::action && !run->aiDirectBuild
        && run->reading.intent.kind.tag != MasterTaskIntent::KindTag::imageCreate
        && StudioPreferences::shared().hyperArmyEnabled() && !run->skipArmy && workers >= 2;
    if (!armyAllowed)
        co_return false;
    if (DedeDaZezuzavCoordinator::shouldDeployArmy(run->prompt, workers)) {
        // The snapshot fills in only when the run has no folder. The research-first route sets it
        // to its project folder when it hands the research on.
        const QString armyRoot = run->root.isEmpty() ? run->rootSnapshot : run->root;
        const bool armyTaken = co_await parts.missionLaunch.spawnDedeDaZezuzavIfNeeded(
            run->prompt, run->context, armyRoot, run->mode, run->profile, workers, run->researchNotes);
        if (armyTaken) {
            run->handedOff = true;
            co_return true;
        }
        // The wait on the first army may have ended because of a stop, so this is checked before
        // the hyper army is tried.
        if (run->cancelled())
            co_return true;
    }
    // Reached both when the coordinator did not want the request and when its army declined, so in
    // max mode the hyper army is the second chance in either case.
    if (run->mode == AgentMode::max) {
        const bool hyperTaken = co_await parts.missionLaunch.spawnHyperArmy(
            run->prompt, run->context, run->root, AgentMode::max, run->profile, workers, run->reading);
        if (hyperTaken) {
            run->handedOff = true;
            co_return true;
        }
        if (run->cancelled())
            co_return true;
    }
    co_return false;
}
