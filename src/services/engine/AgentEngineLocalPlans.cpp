/*
 * Turns a prompt into a ready plan and carries it out without a model. A plan with no steps but a
 * known action is performed on the pool and its text returned at once. Other plans run step by
 * step through runOneTool with one shared run context, conversation and result list, and are then
 * tested for fulfilment. A scaffold plan that fails the test gets a few repair rounds, each
 * followed by a new test. The final text joins every tool output under a success or failure
 * heading.
 */
#include "services/engine/AgentEngine.h"

#include "platform/PathText.h"
#include "platform/RunBlocking.h"
#include "services/devtools/PathOpener.h"
#include "services/engine/AgentToolArgumentRepair.h"
#include "services/engine/LocalPlanActions.h"
#include "services/engine/loop/PlanFulfillment.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/generation/DocumentationGenerator.h"
#include "services/jobs/JobProgress.h"
#include "services/projects/ShellAppContent.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/LocalIntentRouterPlanner.h"
#include "services/understanding/LocalIntentRouterScaffoldPlans.h"

#include <QPointer>
#include <algorithm>

// Ready tool plans run without a model: the calls go through the one tool road exactly
// as a model's would, and afterwards the plan is checked against what it promised
// (files written, a build that succeeded, a real app rather than the bootstrap shell).

namespace {

using LocalPlan = LocalIntentRouter::Plan;

// The planner is asked once more with this text for a plan that repairs a scaffold.
const char* const kLocalPlanRepairPrompt = "fix browser repair rebuild";
// The repair thought spells out "/3" in its text, so a change here needs the same change there.
constexpr int kLocalPlanRepairAttempts = 3;

// Looks through all outputs gathered so far, so one blocked path in the first pass or in any
// repair round counts.
bool localPlanAnyBoundaryBlock(const QStringList& results)
{
    return std::any_of(results.cbegin(), results.cend(),
                       [](const QString& result) { return WorkspaceBoundaryGuard::isFatalToolBlock(result); });
}

// Tools are told that there is no project rather than being given an empty path.
std::optional<QString> localPlanRoot(const QString& projectRoot)
{
    if (projectRoot.isEmpty())
        return std::nullopt;
    return projectRoot;
}

} // namespace

// A source set here replaces the router for the first plan and for the repair plans alike; an
// empty one brings the router back.
void AgentEngine::setLocalPlanSource(decltype(AgentEngineState::localPlanSource) source)
{
    m_state.localPlanSource = std::move(source);
}

LocalPlanActions& AgentEngine::localPlanActions() const
{
    return *m_state.localPlanActions;
}

// An empty result means that no plan was found, while a plan that ran and failed still returns
// text, starting with ❌. The parameters are taken by value because the coroutine goes on using
// them after it has suspended and the caller's own objects may be gone.
QCoro::Task<std::optional<QString>> AgentEngine::executeLocalPlan(
    QString prompt, QString projectRoot, std::optional<QUuid> jobID, bool logToChat,
    QList<ChatAttachment> attachments, std::optional<ChatAttachmentContext::InferredTask> inferred)
{
    // Turns null if the engine is destroyed while a tool call is awaited; it is tested after each
    // such call, before any member is used.
    const QPointer<AgentEngine> self(this);
    const bool requiresCodeFix = inferred && inferred->requiresCodeFix;
    // Used for the user's prompt and again for each repair, so both are planned with the same
    // project, attachments and code fix flag.
    const auto planFor = [this, projectRoot, attachments, requiresCodeFix](const QString& text) {
        if (m_state.localPlanSource)
            return m_state.localPlanSource(text, projectRoot, attachments, requiresCodeFix);
        return LocalIntentRouter::plan(text, projectRoot, attachments, requiresCodeFix);
    };

    const std::optional<LocalPlan> found = planFor(prompt);
    if (!found) {
        // The thought appears only for tasks that need source edits; other prompts without a plan
        // return silently.
        if (requiresCodeFix)
            m_activity->appendThought(QStringLiteral("Skipping browser/direct shortcuts — Max agent will edit source files"),
                                      AgentThoughtPhase::route);
        co_return std::nullopt;
    }
    const LocalPlan plan = *found;
    m_activity->appendThought(QStringLiteral("Direct plan: ") + plan.summary, AgentThoughtPhase::plan);

    // These plans leave here: their text is returned as it came, with no fulfilment test, no
    // heading and no change to the shown counters.
    if (plan.steps.isEmpty() && LocalPlanActions::isAction(plan.summary)) {
        const LocalPlanActions::Request request{
            prompt, projectRoot.isEmpty() ? AgentToolArgumentRepair::projectsFolder() : projectRoot};
        // The shared pointer is copied into the lambda, so the actions stay alive on the pool even
        // if the engine goes away meanwhile.
        const std::shared_ptr<LocalPlanActions> actions = m_state.localPlanActions;
        const QString summary = plan.summary;
        const auto perform = [actions, summary, request](const CancelToken& cancel) {
            return actions->perform(summary, request, cancel);
        };
        const CancelToken cancel = runs().foregroundToken() ? *runs().foregroundToken() : CancelToken();
        QString text = co_await runBlocking(this, perform, cancel);
        co_return std::optional<QString>(text);
    }

    // The execution's own counters and stop token: a background job's, else the
    // foreground run's. The foreground's counters are the ones the engine shows.
    AgentRunContext run;
    // Null for a foreground run, and also for a job that has no token; both then fall back to the
    // foreground token if there is one.
    const std::shared_ptr<CancelToken> jobToken = jobID ? runs().backgroundToken(*jobID) : nullptr;
    if (jobToken)
        run.cancel = *jobToken;
    else if (runs().foregroundToken())
        run.cancel = *runs().foregroundToken();
    // Only a job listed as background stops publishing. A job id that is not in the list, or not
    // marked background, still shows its counters.
    for (const AgentJob& job : m_live->jobs()) {
        if (jobID && job.id == *jobID && job.isBackground)
            run.publishesStats = false;
    }
    // The shown counters start over from this run's own before the first step.
    if (run.publishesStats)
        m_state.sessionStats = run.stats;

    const QString lower = prompt.toLower();
    for (const QString& note : LocalIntentRouter::scaffoldArchitectureNotes(lower))
        m_activity->appendThought(note, AgentThoughtPhase::reasoning);
    for (qsizetype i = 0; i < plan.steps.size(); ++i)
        m_activity->appendThought(QString::number(i + 1) + QStringLiteral(". ") + JobProgress::toolLabel(plan.steps.at(i).name),
                                  AgentThoughtPhase::plan);
    m_activity->logActivity(QStringLiteral("bolt.fill"), QStringLiteral("Direct action"), plan.summary);
    m_activity->appendLog(QStringLiteral("⚡ Local: ") + plan.summary);

    const std::optional<QString> root = localPlanRoot(projectRoot);
    // One conversation is passed to every tool call of the plan, repairs included; nothing here
    // reads it afterwards.
    AIMessages conversation;
    QStringList results;
    std::optional<QString> mediaFile;
    const qsizetype total = std::max<qsizetype>(plan.steps.size(), 1);
    for (qsizetype i = 0; i < plan.steps.size(); ++i) {
        const LocalPlan::Step step = plan.steps.at(i);
        // The fraction counts the steps already finished: the third of four shows 2/4 = 0.5 with
        // the text "Step 3/4". The value 1.0 is reported only after the test and the repairs.
        applyProgress(double(i) / double(total), JobProgress::toolLabel(step.name),
                      QStringLiteral("Step ") + QString::number(i + 1) + QLatin1Char('/') + QString::number(total)
                          + QStringLiteral(" · ") + plan.summary);
        QString output = co_await runOneTool(step.name, QJsonObject::fromVariantMap(step.args), root, conversation,
                                             logToChat, jobID, run);
        // awaitDispatchedRun catches this and ends with engineGone, on which runForegroundTask
        // returns without touching the engine.
        if (!self)
            throw AwaitingObjectGone{};
        results.append(output);
        // The remaining steps are dropped, since they would run without this one's result. The
        // output is already in the list, so it reaches the report and also holds back the repair
        // rounds.
        if (WorkspaceBoundaryGuard::isFatalToolBlock(output)) {
            m_activity->appendThought(QStringLiteral("Stopped — path blocked by workspace boundary (not retrying)"),
                                      AgentThoughtPhase::situation);
            break;
        }
        // Only a successful image call can name a file. With several images the last path found
        // wins, and an output without a path leaves the earlier one in place.
        if (step.name == QLatin1String("generate_image") && !output.startsWith(QStringLiteral("❌"))) {
            if (const std::optional<QString> media = AgentToolArgumentRepair::extractMediaPath(output))
                mediaFile = media;
        }
    }

    // The file is opened only when the prompt asked for it. The opener's reply joins the results,
    // so a ❌ in it also turns the final heading into a failure.
    if (mediaFile && LocalIntentRouter::wantsOpenGeneratedMediaDirect(lower)) {
        const QString media = *mediaFile;
        const auto openMedia = [media] { return PathOpener::open(media); };
        QString opened = co_await runBlocking(this, openMedia);
        results.append(opened);
        m_activity->logActivity(QStringLiteral("arrow.up.forward.app"), QStringLiteral("Opened image"),
                                PathText::lastComponent(media));
    }

    // The check reads the disk (the shell test and the audit), so it runs on the pool
    // on a copy of the counters as they are now.
    const auto fulfilmentTest = [plan, projectRoot](AgentSessionStats stats) {
        // Two steps on purpose: the outer call copies the counters on the engine's side, and the
        // inner lambda carries those copies to the pool. Each retest calls the outer one again to
        // pick up what the repairs added.
        return [plan, projectRoot, stats] { return PlanFulfillment::localPlanFulfilled(plan, projectRoot, stats); };
    };
    auto firstTest = fulfilmentTest(run.stats);
    PlanFulfillment fulfilment = co_await runBlocking(this, firstTest);

    // Only plans that scaffold are repaired; any other unfulfilled plan goes straight to the
    // report with its reason.
    if (!fulfilment.fulfilled && plan.calls("scaffold_project")) {
        for (int attempt = 1; attempt <= kLocalPlanRepairAttempts && !fulfilment.fulfilled; ++attempt) {
            // Checked at the start of every round, so a block met in the previous round also ends
            // the repairs here.
            if (localPlanAnyBoundaryBlock(results)) {
                m_activity->appendThought(QStringLiteral("Auto-repair skipped — workspace boundary block is not retryable"),
                                          AgentThoughtPhase::situation);
                break;
            }
            m_activity->appendThought(QStringLiteral("Smoke test failed — auto-repair attempt ") + QString::number(attempt)
                              + QStringLiteral("/3: ") + fulfilment.reason,
                                      AgentThoughtPhase::situation);
            const std::optional<LocalPlan> repair = planFor(QLatin1String(kLocalPlanRepairPrompt));
            bool blocked = false;
            // A repair plan with the same summary would only repeat the first one, so it is passed
            // over in favour of a plain rebuild.
            if (repair && repair->summary != plan.summary) {
                for (const LocalPlan::Step& step : repair->steps) {
                    // A repair may only scaffold or build; other steps of its plan, such as
                    // opening something, are skipped.
                    if (step.name != QLatin1String("scaffold_project") && step.name != QLatin1String("build_project"))
                        continue;
                    QString output = co_await runOneTool(step.name, QJsonObject::fromVariantMap(step.args), root,
                                                         conversation, logToChat, jobID, run);
                    if (!self)
                        throw AwaitingObjectGone{};
                    results.append(output);
                    if (WorkspaceBoundaryGuard::isFatalToolBlock(output))
                        break;
                }
            } else if (const std::optional<QString> folder
                       = AgentToolArgumentRepair::scaffoldOutputPath(plan, projectRoot)) {
                // Reached when the planner offers no repair or the same plan again: the folder the
                // plan scaffolded is just built once more. If no such folder can be found, no tool
                // runs and the round goes on to the retest.
                const QJsonObject args{{QStringLiteral("project_type"), QStringLiteral("apple_app")},
                                       {QStringLiteral("path"), *folder}};
                QString output = co_await runOneTool(QStringLiteral("build_project"), args, root, conversation,
                                                     logToChat, jobID, run);
                if (!self)
                    throw AwaitingObjectGone{};
                results.append(output);
                blocked = WorkspaceBoundaryGuard::isFatalToolBlock(output);
            }
            if (blocked)
                break;
            auto retest = fulfilmentTest(run.stats);
            PlanFulfillment again = co_await runBlocking(this, retest);
            // A fulfilled result ends the loop through its condition; otherwise its reason is the
            // one shown in the next round and in the final text.
            fulfilment = again;
        }
    }

    const QString report = results.join(QStringLiteral("\n\n"));
    applyProgress(1.0, fulfilment.fulfilled ? QStringLiteral("Complete") : QStringLiteral("Incomplete"),
                  plan.summary);

    // Project notes are written only for a fulfilled plan that has a scaffold folder, so a broken
    // project gets none.
    if (fulfilment.fulfilled) {
        if (const std::optional<QString> folder = AgentToolArgumentRepair::scaffoldOutputPath(plan, projectRoot)) {
            const QString path = *folder;
            // The audit supplies the project kind for the document. Both touch the disk, so they
            // run on the pool with a copied path.
            const auto document = [path] {
                const SmokeTestProtocol::AuditResult audit = SmokeTestProtocol::audit(path);
                DocumentationGenerator::writeProjectMarkdown(path, PathText::lastComponent(path), audit.kind,
                                                             std::nullopt);
            };
            co_await runBlocking(this, document);
        }
    }

    // Both conditions count: a ❌ anywhere in the joined outputs denies the ✅ heading even when the
    // fulfilment test passed.
    if (fulfilment.fulfilled && !report.contains(QStringLiteral("❌")))
        co_return std::optional<QString>(QStringLiteral("✅ ") + plan.summary + QStringLiteral("\n\n") + report);
    // A plan that did its work but reported a failure on the way has no reason to give.
    QString text = QStringLiteral("❌ ") + plan.summary + QStringLiteral(" incomplete");
    // With summary "Build app" and reason "no binary" the heading reads "❌ Build app incomplete —
    // no binary"; without a reason the dash is left out too.
    if (!fulfilment.fulfilled && !fulfilment.reason.isEmpty())
        text += QStringLiteral(" — ") + fulfilment.reason;
    text += QStringLiteral("\n\n") + report;
    co_return std::optional<QString>(text);
}
