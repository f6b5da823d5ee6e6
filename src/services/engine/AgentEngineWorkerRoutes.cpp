// What the foreground run does once no single-purpose route took the request: mission
// orchestration, then local plans, the worker armies, chat replies, plan options,
// parallel workers and last the agent loop. Every spawner that takes the request hands
// the run off, so it ends without a completion line while its jobs work on.

#include "services/engine/AgentEngine.h"

#include "services/engine/ForegroundRun.h"
#include "services/engine/LocalPlanAnswer.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/DedeDaZezuzavCoordinator.h"
#include "services/resources/ResourceStabilityMonitor.h"
#include "services/understanding/LocalIntentRouter.h"

QCoro::Task<void> AgentEngine::continueAfterResearchArmy(std::shared_ptr<ForegroundRun> run, bool armyTaken,
                                                         QString armyRoot, int workerCount, QString report)
{
    if (armyTaken) {
        run->handedOff = true;
        co_return;
    }
    if (run->cancelled())
        co_return;
    // The research route calls the hyper army itself when the coordinator does not want
    // the request; only a declined worker army gets the hyper army here.
    if (run->mode == AgentMode::max && DedeDaZezuzavCoordinator::shouldDeployArmy(run->prompt, workerCount)) {
        const bool hyperTaken =
            co_await spawnHyperArmy(run->prompt, run->context, armyRoot, AgentMode::max, run->profile, workerCount);
        if (hyperTaken) {
            run->handedOff = true;
            co_return;
        }
        if (run->cancelled())
            co_return;
    }
    run->singleCoderBuild = LocalIntentRouter::looksLikeSimpleMacAppBuild(run->lower);
    run->rootSnapshot = armyRoot;
    run->researchNotes = report;
    co_await routeMissionAndAfter(run);
}

QCoro::Task<void> AgentEngine::routeMissionAndAfter(std::shared_ptr<ForegroundRun> run)
{
    const bool missionHandled =
        co_await handleMissionOrchestration(run->prompt, run->context, run->root, run->mode, run->profile,
                                            run->chatMode, run->promptKind, m_state.registry);
    if (missionHandled) {
        // Only a loaded mission keeps working after the run; a plan or a discovery is done.
        run->handedOff = m_missions.manifestScheduler() != nullptr;
        co_return;
    }
    if (run->cancelled())
        co_return;

    if (!run->singleCoderBuild) {
        const std::optional<QString> summary =
            co_await executeLocalPlan(run->prompt, run->root, std::nullopt, true, run->attachments, run->inferred);
        if (summary) {
            run->resultText = *summary;
            LocalPlanAnswer::show(*this, *summary);
            applyProgress(1.0, QStringLiteral("Complete"), QStringLiteral("Direct tools"), run->profile.name);
            co_return;
        }
        if (run->cancelled())
            co_return;
    }

    // The gate's note and the offload hint are shown whether or not an army follows.
    ResourceStabilityMonitor& stability = ResourceStabilityMonitor::shared();
    const ResourceStabilityMonitor::HeavyTaskGate gate =
        stability.gateBeforeHeavyTask(run->prompt, runs().workerLimit(run->mode, run->prompt));
    if (gate.note && !gate.note->isEmpty())
        appendRouteThought(QStringLiteral("🛡 ") + *gate.note);
    if (stability.shouldOffloadToServer(run->prompt))
        appendRouteThought(QStringLiteral("🛡 Remote server has headroom — heavy steps may run on ")
                           + stability.bestRemoteHost());

    const int workers = gate.adjustedWorkers;
    const bool armyAllowed = run->promptKind == PromptIntentRouter::Kind::action && !run->aiDirectBuild
        && run->secondIntent.kind.tag != MasterTaskIntent::KindTag::imageCreate
        && StudioPreferences::shared().hyperArmyEnabled() && !run->skipArmy && workers >= 2;
    if (armyAllowed) {
        if (DedeDaZezuzavCoordinator::shouldDeployArmy(run->prompt, workers)) {
            const QString armyRoot = run->root.isEmpty() ? run->rootSnapshot : run->root;
            const bool armyTaken = co_await spawnDedeDaZezuzavIfNeeded(run->prompt, run->context, armyRoot, run->mode,
                                                                       run->profile, workers, run->researchNotes);
            if (armyTaken) {
                run->handedOff = true;
                co_return;
            }
            if (run->cancelled())
                co_return;
        }
        if (run->mode == AgentMode::max) {
            const bool hyperTaken =
                co_await spawnHyperArmy(run->prompt, run->context, run->root, AgentMode::max, run->profile, workers);
            if (hyperTaken) {
                run->handedOff = true;
                co_return;
            }
            if (run->cancelled())
                co_return;
        }
    }

    const bool replied = co_await routeChatReplies(run);
    if (replied || run->cancelled())
        co_return;

    if (run->chatMode == AgentChatMode::plan && run->promptKind == PromptIntentRouter::Kind::action
        && run->mode != AgentMode::max) {
        const bool planEnded = co_await routePlanOptions(run);
        if (planEnded || run->cancelled())
            co_return;
    } else if (run->promptKind == PromptIntentRouter::Kind::action && run->mode == AgentMode::max) {
        const std::optional<QString> summary =
            co_await executeLocalPlan(run->prompt, run->root, std::nullopt, false, run->attachments, run->inferred);
        if (summary) {
            LocalPlanAnswer::show(*this, *summary);
            co_return;
        }
        if (run->cancelled())
            co_return;
    }

    const bool workersTaken = co_await spawnParallelWorkers(run->prompt, run->context, run->root, run->mode,
                                                            run->profile, runs().workerLimit(run->mode, QString()));
    if (workersTaken) {
        run->handedOff = true;
        co_return;
    }
    if (run->cancelled())
        co_return;
    co_await routeAgentLoop(run);
}
