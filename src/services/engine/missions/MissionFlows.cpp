#include "services/engine/missions/MissionFlows.h"

#include "platform/Clock.h"
#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ProgressPulse.h"
#include "services/engine/live/ProgressReporter.h"
#include "services/engine/live/WorkPresenter.h"
#include "services/engine/common/RegistryProfileResolution.h"
#include "services/engine/missions/ManifestDispatch.h"
#include "services/engine/missions/MissionCoordinator.h"
#include "services/engine/missions/MissionHost.h"
#include "services/engine/missions/MissionProgress.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/BlueprintPlanner.h"
#include "services/jobs/MissionManifestStore.h"
#include "services/jobs/MissionScheduler.h"
#include "services/routing/ModelRegistry.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/MissionIntentRouter.h"
#include "services/workspace/ProjectMemoryStore.h"

#include <QJsonObject>

namespace {

// The activity row names the mission by the start of its request.
constexpr qsizetype kActivityPromptCharacters = 40;

MissionManifest newManifest(const QString& prompt, const MissionBlueprint& blueprint, const QString& status,
                            const QStringList& keyDecisions, bool stepwise)
{
    MissionManifest manifest;
    manifest.missionID = QUuid::createUuid();
    manifest.prompt = prompt;
    manifest.blueprintSummary = blueprint.summaryMarkdown;
    manifest.createdAt = Clock::shared().now();
    manifest.updatedAt = manifest.createdAt;
    manifest.status = status;
    manifest.jobs = blueprint.jobs;
    manifest.keyDecisions = keyDecisions;
    manifest.stepwiseApproval = stepwise;
    return manifest;
}

} // namespace

void MissionFlows::say(const QString& text)
{
    m_parts.host.appendAppMessage(text);
}

QCoro::Task<QString> MissionFlows::discover(QString projectRoot)
{
    auto read = [projectRoot] { return BlueprintPlanner::discoverProject(projectRoot); };
    const QString notes = co_await runBlocking(&m_parts.context, std::move(read));
    co_return notes;
}

QCoro::Task<MissionBlueprint> MissionFlows::blueprint(QString prompt, QString discovery, ModelProfile profile,
                                                      QPointer<ModelRegistry> registry)
{
    std::optional<BlueprintPlanner::ArchitectRegistry> architects;
    if (registry) {
        architects = BlueprintPlanner::ArchitectRegistry{
            registry->profiles(),
            [registry](ModelProfile candidate) {
                return RegistryProfileResolution::resolved(registry, std::move(candidate));
            }};
    }
    const MissionBlueprint planned
        = co_await BlueprintPlanner::generate(&m_parts.context, prompt, discovery, profile, architects);
    co_return planned;
}

QCoro::Task<bool> MissionFlows::handleMissionOrchestration(QString prompt, QString context, QString projectRoot,
                                                           AgentMode mode, ModelProfile profile,
                                                           AgentChatMode chatMode, PromptIntentRouter::Kind intent,
                                                           QPointer<ModelRegistry> registry)
{
    const MissionIntentRouter::MissionKind kind = MissionIntentRouter::classify(prompt);

    if (MissionIntentRouter::looksLikeContinueMission(prompt)) {
        if (std::shared_ptr<MissionScheduler> scheduler = MissionScheduler::resume(projectRoot)) {
            MissionCoordinator& missions = m_parts.missions;
            const bool stepwise = scheduler->manifest().stepwiseApproval;
            scheduler->manifest().status = QStringLiteral("running");
            MissionManifestStore::save(scheduler->projectRoot(), scheduler->manifest());
            missions.resumeManifest(std::move(scheduler));
            missions.setManifestStepwise(stepwise);
            m_parts.activity.pushThinking(QStringLiteral("Resuming manifest — next scheduled job(s)"),
                                             AgentThinkingLineKind::planning);
            say(QStringLiteral("▶ **Continuing mission** — running next manifest job(s)."));
            co_await m_parts.manifestDispatch.dispatchManifestJobs(context, projectRoot, mode, profile);
            co_return true;
        }
    }
    if (kind == MissionIntentRouter::MissionKind::metaBlueprint || intent == PromptIntentRouter::Kind::metaBlueprint) {
        const bool handled = co_await runMetaBlueprintFlow(prompt, projectRoot, profile, registry);
        co_return handled;
    }
    if (kind == MissionIntentRouter::MissionKind::discover || intent == PromptIntentRouter::Kind::discover) {
        const bool handled = co_await runDiscoverFlow(projectRoot);
        co_return handled;
    }
    if (kind == MissionIntentRouter::MissionKind::ask && chatMode == AgentChatMode::ask)
        co_return false;
    const bool planModeAction = chatMode == AgentChatMode::plan && intent == PromptIntentRouter::Kind::action
        && LocalIntentRouter::looksLikeActionTask(prompt.toLower());
    if (MissionIntentRouter::shouldBlueprintBeforeExecute(prompt, mode, chatMode) || planModeAction) {
        const bool autoApprove = StudioPreferences::shared().autoApproveBlueprint();
        const bool handled
            = co_await runBlueprintExecuteFlow(prompt, context, projectRoot, mode, profile, registry, autoApprove);
        co_return handled;
    }
    co_return false;
}

QCoro::Task<bool> MissionFlows::runMetaBlueprintFlow(QString prompt, QString projectRoot, ModelProfile profile,
                                                     QPointer<ModelRegistry> registry)
{
    const QPointer<QObject> self(&m_parts.context);
    m_parts.progress.apply(0.06, QStringLiteral("Blueprint"), QStringLiteral("Read-only discovery…"), profile.name);
    m_parts.activity.pushThinking(QStringLiteral("Blueprint pass — reading the project without tools or edits"),
                                     AgentThinkingLineKind::planning);
    m_parts.workPresenter.recordWork(QStringLiteral("discover"), QStringLiteral("Discovery pass"), prompt,
                                        QJsonObject(), true);
    const QString notes = co_await discover(projectRoot);
    m_parts.activity.appendThought(QStringLiteral("Discovery complete — drafting execution blueprint"),
                                      AgentThoughtPhase::plan);
    m_parts.progress.apply(0.14, QStringLiteral("Blueprint"), QStringLiteral("Architect model planning…"),
                              profile.name);
    m_parts.pulse.start(0.14, 0.28, QStringLiteral("Blueprint"),
                                   QStringLiteral("Generating mission blueprint…"), profile.name);
    const MissionBlueprint plan = co_await blueprint(prompt, notes, profile, registry);
    if (!self)
        co_return true;
    m_parts.pulse.stop();

    const MissionManifest manifest
        = newManifest(prompt, plan, QStringLiteral("draft"), {plan.architecture}, false);
    auto save = [projectRoot, manifest] { MissionManifestStore::save(projectRoot, manifest); };
    co_await runBlocking(&m_parts.context, std::move(save));

    say(QStringLiteral("📋 **Execution blueprint** (plan only — no code, no SSH yet)\n\n") + plan.summaryMarkdown
        + QStringLiteral("\n\n---\n_To execute: switch to **Plan** or **MAX**, describe the build again, or say "
                         "**continue mission** after approving a plan below on action tasks._"));
    m_parts.activity.pushThinking(QStringLiteral("Blueprint ready — awaiting your approval to execute"),
                                     AgentThinkingLineKind::planning);
    m_parts.progress.apply(1.0, QStringLiteral("Complete"), QStringLiteral("Blueprint ready"), profile.name);
    m_parts.activity.logActivity(QStringLiteral("map"), QStringLiteral("Mission blueprint"),
                                    Text::prefix(prompt, kActivityPromptCharacters));
    co_return true;
}

QCoro::Task<bool> MissionFlows::runBlueprintExecuteFlow(QString prompt, QString context, QString projectRoot,
                                                        AgentMode mode, ModelProfile profile,
                                                        QPointer<ModelRegistry> registry, bool autoApprove)
{
    const QPointer<QObject> self(&m_parts.context);
    m_parts.progress.apply(0.05, QStringLiteral("Blueprint"), QStringLiteral("Discovery before execute…"),
                              profile.name);
    m_parts.activity.pushThinking(QStringLiteral("Mission pipeline: discover → blueprint → approve → execute"),
                                     AgentThinkingLineKind::planning);
    const QString notes = co_await discover(projectRoot);
    m_parts.workPresenter.recordWork(QStringLiteral("discover"), QStringLiteral("Pre-execute discovery"), prompt,
                                        QJsonObject{{QStringLiteral("path"), projectRoot}}, true);
    m_parts.progress.apply(0.12, QStringLiteral("Blueprint"), QStringLiteral("Generating job manifest…"),
                              profile.name);
    const MissionBlueprint plan = co_await blueprint(prompt, notes, profile, registry);
    if (!self)
        co_return true;
    say(QStringLiteral("📋 **Mission blueprint** — review before any tools run:\n\n") + plan.summaryMarkdown);

    bool stepwise = false;
    if (autoApprove) {
        m_parts.activity.pushThinking(QStringLiteral("Auto-approved full manifest"), AgentThinkingLineKind::planning);
    } else {
        m_parts.progress.apply(0.18, QStringLiteral("Blueprint"), QStringLiteral("Pick execution scope…"),
                                  profile.name);
        const TaskOrchestrator::PlanSelection selection = co_await m_parts.host.waitForPlanChoice(
            BlueprintPlanner::planOptions(plan), prompt, profile);
        if (!self)
            co_return true;
        using Kind = TaskOrchestrator::PlanSelection::Kind;
        const bool execute = selection.kind == Kind::all
            || (selection.kind == Kind::option && (selection.index == 1 || selection.index == 2));
        if (!execute) {
            say(QStringLiteral("Skipped manifest execution — revise your prompt or switch to **Ask** for planning only."));
            m_parts.progress.apply(1.0, QStringLiteral("Complete"), QStringLiteral("Manifest skipped"), profile.name);
            co_return true;
        }
        stepwise = selection.kind == Kind::option && selection.index == 1;
    }

    const MissionManifest manifest = newManifest(prompt, plan, QStringLiteral("running"),
                                                 {plan.architecture, plan.wbs}, stepwise);
    const QString memoryText = QStringLiteral("Mission approved: ") + plan.intake + QStringLiteral(". Architecture: ")
        + plan.architecture;
    auto saveAndRemember = [projectRoot, manifest, memoryText] {
        MissionManifestStore::save(projectRoot, manifest);
        return ProjectMemoryStore::capture(memoryText, projectRoot);
    };
    const std::optional<QString> remembered = co_await runBlocking(&m_parts.context, std::move(saveAndRemember));
    if (remembered)
        m_parts.activity.appendThought(QStringLiteral("Saved mission decisions to project memory"),
                                          AgentThoughtPhase::plan);

    auto scheduler = std::make_shared<MissionScheduler>(manifest, projectRoot);
    scheduler->normalizeInitialStatuses();
    m_parts.activity.appendLiveFeed(LiveActivityFeedKind::controller, QStringLiteral("Mission DAG"),
                                       scheduler->dagLiveSummary());
    m_parts.missions.resumeManifest(std::move(scheduler));
    m_parts.missions.setManifestStepwise(stepwise);

    const QString scope = stepwise ? QStringLiteral("Job 1 only (say **continue mission** for next)")
                                   : QStringLiteral("full manifest (") + QString::number(plan.jobs.size())
            + QStringLiteral(" jobs)");
    say(QStringLiteral("✅ **Manifest approved** — ") + scope
        + QStringLiteral("\n\nPipeline: discover → plan → **execute** → verify → remember\nProgress tracked in "
                         "`.vodozev/mission.json`"));
    m_parts.missionProgress.emitManifestDAGPreviewIfNeeded(manifest);
    co_await m_parts.manifestDispatch.dispatchManifestJobs(context, projectRoot, mode, profile);
    co_return true;
}

QCoro::Task<bool> MissionFlows::runDiscoverFlow(QString projectRoot)
{
    m_parts.activity.pushThinking(QStringLiteral("Read-only repo discovery"), AgentThinkingLineKind::planning);
    const QString notes = co_await discover(projectRoot);
    say(QStringLiteral("🔍 **Discovery** (read-only)\n\n") + notes
        + QStringLiteral("\n\n_Ask me to blueprint or build when ready._"));
    m_parts.progress.apply(1.0, QStringLiteral("Complete"), QStringLiteral("Discovery done"), std::nullopt);
    co_return true;
}
