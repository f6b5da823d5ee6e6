/*
 * Turns a prompt into a plan, runs its steps one after another and folds all their results into
 * one verdict. A plan without steps that names a built-in action leaves this path early with the
 * action's own result. For other plans, one run context and one conversation pass by reference
 * through every call, including repairs, while the results list collects each report. The
 * fulfilment check reads a snapshot of the run's counters, so it has to be built after the calls
 * it judges. Waits on tools are followed by a check that the context object still exists.
 */
#include "services/engine/loop/LocalPlanRunner.h"

#include "platform/PathText.h"
#include "platform/RunBlocking.h"
#include "services/files/PathOpener.h"
#include "services/engine/loop/AgentToolArgumentRepair.h"
#include "services/engine/common/LocalPlanActions.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/AgentLoopHost.h"
#include "services/engine/loop/AgentLoopObserver.h"
#include "services/engine/loop/PlanFulfillment.h"
#include "services/engine/loop/ToolCallRunner.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/SmokeTestProtocol.h"
#include "services/generation/DocumentationGenerator.h"
#include "services/jobs/JobProgress.h"
#include "services/projects/ProjectToolDeclarations.h"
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
// The progress thought in the repair loop spells out "/3" as text, so the two must change
// together.
constexpr int kLocalPlanRepairAttempts = 3;

// The block is recognised from the result's text, not from its ok flag. An empty list gives false.
bool localPlanAnyBoundaryBlock(const QList<ToolResult>& results)
{
    return std::any_of(results.cbegin(), results.cend(),
                       [](const ToolResult& result) { return WorkspaceBoundaryGuard::isFatalToolBlock(result.text); });
}

// An empty list counts as success, so a plan without results is judged by its fulfilment alone.
bool localPlanAllSucceeded(const QList<ToolResult>& results)
{
    return std::all_of(results.cbegin(), results.cend(), [](const ToolResult& result) { return result.ok; });
}

QString localPlanReport(const QList<ToolResult>& results)
{
    QStringList texts;
    texts.reserve(results.size());
    for (const ToolResult& result : results)
        texts.append(result.text);
    return texts.join(QStringLiteral("\n\n"));
}

// Tools take "no root" as an absent value, so the empty string is translated once here.
std::optional<QString> localPlanRoot(const QString& projectRoot)
{
    if (projectRoot.isEmpty())
        return std::nullopt;
    return projectRoot;
}

// The plan's fulfilment check on a copy of the counters as they are now, for the pool.
auto localPlanFulfilmentTest(const LocalPlan& plan, const QString& projectRoot, const AgentSessionStats& stats)
{
    // Everything is captured by value: the test runs on another thread while the originals stay
    // with the coroutine, and later changes to the counters do not reach it.
    return [plan, projectRoot, stats] { return PlanFulfillment::localPlanFulfilled(plan, projectRoot, stats); };
}

// The one-line verdict of an execution followed by every tool's report: a success only
// when the plan did what it promised and no call on the way failed.
ToolResult localPlanSummary(const LocalPlan& plan, const PlanFulfillment& fulfilment, const QList<ToolResult>& results)
{
    // The report goes into both outcomes, so a failure still shows what the successful steps did.
    const QString report = localPlanReport(results);
    if (fulfilment.fulfilled && localPlanAllSucceeded(results))
        return ToolResult::success(QStringLiteral("✅ ") + plan.summary + QStringLiteral("\n\n") + report);
    // A plan that did its work but reported a failure on the way has no reason to give.
    QString text = QStringLiteral("❌ ") + plan.summary + QStringLiteral(" incomplete");
    if (!fulfilment.fulfilled && !fulfilment.reason.isEmpty())
        text += QStringLiteral(" — ") + fulfilment.reason;
    text += QStringLiteral("\n\n") + report;
    return ToolResult::failure(text);
}

// The media file a step created, when it reports one.
std::optional<QString> localPlanCreatedMedia(const ToolResult& outcome)
{
    // Only the first media effect of a result is returned.
    for (const ToolEffect& effect : outcome.effects) {
        if (const auto* media = std::get_if<ToolEffects::MediaCreated>(&effect))
            return media->path;
    }
    return std::nullopt;
}

// Writes the project's markdown document from an audit of its folder (reads and writes
// the disk, so it runs on the pool).
void localPlanWriteProjectDocument(const QString& path)
{
    const SmokeTestProtocol::AuditResult audit = SmokeTestProtocol::audit(path);
    DocumentationGenerator::writeProjectMarkdown(path, PathText::lastComponent(path), audit.kind, std::nullopt);
}

} // namespace

// The actions object is held by a shared pointer so that work on the pool can keep it alive
// independently of this runner.
LocalPlanRunner::LocalPlanRunner(AgentLoop& loop)
    : m_loop(loop), m_context(loop.context()), m_observer(loop.observer()), m_host(loop.host()),
      m_localPlanActions(std::make_shared<LocalPlanActions>())
{
}

LocalPlanRunner::~LocalPlanRunner() = default;

void LocalPlanRunner::setLocalPlanSource(LocalPlanSource source)
{
    m_localPlanSource = std::move(source);
}

LocalPlanActions& LocalPlanRunner::localPlanActions() const
{
    return *m_localPlanActions;
}

// An installed source replaces the local planner completely: when it returns no plan, that is the
// answer and the router is not asked.
std::optional<LocalIntentRouter::Plan> LocalPlanRunner::planFor(const QString& text, const QString& projectRoot,
                                                               const QList<ChatAttachment>& attachments,
                                                               bool requiresCodeFix) const
{
    if (m_localPlanSource)
        return m_localPlanSource(text, projectRoot, attachments, requiresCodeFix);
    return LocalIntentRouter::plan(text, projectRoot, attachments, requiresCodeFix);
}

// Without a job id no job can match, so the run keeps its default publishing flags. Only a job
// that is both found and marked as background has them switched off, which keeps its counters and
// build state out of the foreground display.
void LocalPlanRunner::preparePlanRun(const std::optional<QUuid>& jobID, AgentRunContext& run)
{
    run.cancel = m_host.runCancelToken(jobID);
    run.origin = m_host.runOrigin(jobID);
    run.taskRow = m_host.runTaskRow(jobID);
    for (const AgentJob& job : m_host.jobs()) {
        if (jobID && job.id == *jobID && job.isBackground) {
            run.publishesStats = false;
            run.publishesBuildState = false;
        }
    }
    // Sent before any step, so the display starts from this run's counters rather than those of an
    // earlier one.
    if (run.publishesStats)
        m_observer.sessionStatsChanged(run.stats);
}

// Works on the lowercased prompt for the notes and on the plan for the rest. Steps are numbered
// from 1, the same numbering the progress text uses later.
void LocalPlanRunner::announcePlan(const LocalIntentRouter::Plan& plan, const QString& lowerPrompt)
{
    for (const QString& note : LocalIntentRouter::scaffoldArchitectureNotes(lowerPrompt))
        m_observer.appendThought(note, AgentThoughtPhase::reasoning);
    for (qsizetype i = 0; i < plan.steps.size(); ++i)
        m_observer.appendThought(QString::number(i + 1) + QStringLiteral(". ") + JobProgress::toolLabel(plan.steps.at(i).name),
                      AgentThoughtPhase::plan);
    m_observer.logActivity(QStringLiteral("bolt.fill"), QStringLiteral("Direct action"), plan.summary);
    m_observer.appendLog(QStringLiteral("⚡ Local: ") + plan.summary);
}

// Takes its own copies of the plan, results and check, and returns the updated pair, so the caller
// must assign them back. `run` is shared by reference, so the repair calls work with the same
// counters the caller holds. Nothing runs if the check already passed.
QCoro::Task<LocalPlanRunner::RepairOutcome> LocalPlanRunner::repairFailedScaffold(
    LocalIntentRouter::Plan plan, PlanFulfillment fulfilment, QList<ToolResult> results, QString projectRoot,
    QList<ChatAttachment> attachments, bool requiresCodeFix, AIMessages& conversation, bool logToChat,
    std::optional<QUuid> jobID, AgentRunContext& run)
{
    const QPointer<QObject> self(&m_context);
    const std::optional<QString> root = localPlanRoot(projectRoot);
    for (int attempt = 1; attempt <= kLocalPlanRepairAttempts && !fulfilment.fulfilled; ++attempt) {
        // Looks at all results so far, including those from the first execution. A block met in an
        // earlier plan or repair therefore ends the attempts before another tool is called.
        if (localPlanAnyBoundaryBlock(results)) {
            m_observer.appendThought(QStringLiteral("Auto-repair skipped — workspace boundary block is not retryable"),
                          AgentThoughtPhase::situation);
            break;
        }
        m_observer.appendThought(QStringLiteral("Smoke test failed — auto-repair attempt ") + QString::number(attempt)
                          + QStringLiteral("/3: ") + fulfilment.reason,
                                  AgentThoughtPhase::situation);
        // The planner sees the fixed repair text instead of the user's prompt, but the same root
        // and attachments.
        const std::optional<LocalPlan> repair
            = planFor(QLatin1String(kLocalPlanRepairPrompt), projectRoot, attachments, requiresCodeFix);
        bool blocked = false;
        // A repair plan with the failed plan's own summary is not used; like a missing repair
        // plan, it leads to a plain rebuild of the scaffold's folder. From a different plan, only
        // the scaffold and build steps are run and the others are skipped.
        if (repair && repair->summary != plan.summary) {
            for (const LocalPlan::Step& step : repair->steps) {
                if (step.name != ProjectTools::scaffoldProject && step.name != ProjectTools::buildProject)
                    continue;
                ToolResult output = co_await m_loop.tools().runOneTool(step.name, QJsonObject::fromVariantMap(step.args),
                                                                       root, conversation, logToChat, jobID, run);
                if (!self)
                    throw AwaitingObjectGone{};
                // The text must be tested before the next line moves the result into the list.
                const bool fatal = WorkspaceBoundaryGuard::isFatalToolBlock(output.text);
                results.append(std::move(output));
                // This leaves only the step loop. The check below still runs, and a further
                // attempt would then stop at the boundary test at its top.
                if (fatal)
                    break;
            }
        } else if (const std::optional<QString> folder
                   = AgentToolArgumentRepair::scaffoldOutputPath(plan, projectRoot)) {
            // The rebuild targets the folder the original plan scaffolds into. When no such folder
            // can be derived, no tool runs in this attempt and only the check is repeated.
            const QJsonObject args{{QStringLiteral("project_type"), QStringLiteral("apple_app")},
                                   {QStringLiteral("path"), *folder}};
            ToolResult output = co_await m_loop.tools().runOneTool(QString(ProjectTools::buildProject), args, root,
                                                                   conversation, logToChat, jobID, run);
            if (!self)
                throw AwaitingObjectGone{};
            blocked = WorkspaceBoundaryGuard::isFatalToolBlock(output.text);
            results.append(std::move(output));
        }
        // A blocked rebuild ends the repairs without a new check, so the previous verdict and its
        // reason stand.
        if (blocked)
            break;
        // The original plan is tested, not the repair plan, because the promise made to the user
        // has not changed. The snapshot is taken here, after this attempt's calls.
        auto retest = localPlanFulfilmentTest(plan, projectRoot, run.stats);
        PlanFulfillment again = co_await runBlocking(&m_context, retest);
        fulfilment = again;
    }
    co_return RepairOutcome{fulfilment, results};
}

// The steps, the optional opening of a media file, the check, the repairs and the document follow
// in that order, because each depends on what came before. Apart from the references inside the
// runner, the coroutine works on its own copies of the arguments.
QCoro::Task<std::optional<ToolResult>> LocalPlanRunner::executeLocalPlan(
    QString prompt, QString projectRoot, std::optional<QUuid> jobID, bool logToChat,
    QList<ChatAttachment> attachments, std::optional<ChatAttachmentContext::InferredTask> inferred)
{
    const QPointer<QObject> self(&m_context);
    // Absent inferred information means no code fix is required.
    const bool requiresCodeFix = inferred && inferred->requiresCodeFix;

    const std::optional<LocalPlan> found = planFor(prompt, projectRoot, attachments, requiresCodeFix);
    if (!found) {
        if (requiresCodeFix)
            m_observer.appendThought(QStringLiteral("Skipping browser/direct shortcuts — Max agent will edit source files"),
                          AgentThoughtPhase::route);
        co_return std::nullopt;
    }
    const LocalPlan plan = *found;
    m_observer.appendThought(QStringLiteral("Direct plan: ") + plan.summary, AgentThoughtPhase::plan);

    // Both conditions are needed: a step-less plan whose summary is no known action goes on to the
    // ordinary path, runs nothing, and is judged by the fulfilment check.
    if (plan.steps.isEmpty() && LocalPlanActions::isAction(plan.summary)) {
        const LocalPlanActions::Request request{
            prompt, projectRoot.isEmpty() ? AgentToolArgumentRepair::projectsFolder() : projectRoot,
            m_host.runOrigin(jobID)};
        // The lambda takes this shared copy rather than `this`, so the action can finish on the
        // pool even if the runner is destroyed meanwhile.
        const std::shared_ptr<LocalPlanActions> actions = m_localPlanActions;
        const QString summary = plan.summary;
        const auto perform = [actions, summary, request](const CancelToken& cancel) {
            return actions->perform(summary, request, cancel);
        };
        const CancelToken cancel = m_host.runCancelToken(std::nullopt);
        // The commands an action starts (a build, a release script) stream to the
        // terminal as a tool's do; the panel opens at the first one.
        m_observer.activateTerminalStreaming(false);
        ToolResult result = co_await runBlocking(&m_context, perform, cancel);
        m_observer.endTerminalStreaming();
        co_return std::optional<ToolResult>(std::move(result));
    }

    // The execution's own counters and stop token: a background job's, else the
    // foreground run's. The foreground's counters are the ones the engine shows.
    AgentRunContext run;
    preparePlanRun(jobID, run);

    const QString lower = prompt.toLower();
    announcePlan(plan, lower);

    const std::optional<QString> root = localPlanRoot(projectRoot);
    AIMessages conversation;
    QList<ToolResult> results;
    std::optional<QString> mediaFile;
    // Progress is reported before a step runs: the second of three steps shows 1/3 and "Step 2/3".
    // The loop therefore never reports 1.0, which is left for the moment after the check.
    const qsizetype total = std::max<qsizetype>(plan.steps.size(), 1);
    for (qsizetype i = 0; i < plan.steps.size(); ++i) {
        const LocalPlan::Step step = plan.steps.at(i);
        m_observer.applyProgress(double(i) / double(total), JobProgress::toolLabel(step.name),
                      QStringLiteral("Step ") + QString::number(i + 1) + QLatin1Char('/') + QString::number(total)
                          + QStringLiteral(" · ") + plan.summary);
        const ToolResult outcome = co_await m_loop.tools().runOneTool(step.name, QJsonObject::fromVariantMap(step.args),
                                                                      root, conversation, logToChat, jobID, run);
        if (!self)
            throw AwaitingObjectGone{};
        // Appended before the boundary test, so the final report also contains the text of the
        // call that stopped the plan.
        results.append(outcome);
        if (WorkspaceBoundaryGuard::isFatalToolBlock(outcome.text)) {
            m_observer.appendThought(QStringLiteral("Stopped — path blocked by workspace boundary (not retrying)"),
                          AgentThoughtPhase::situation);
            break;
        }
        // A later step replaces an earlier file, so with several media files only the last one is
        // opened.
        if (const std::optional<QString> media = localPlanCreatedMedia(outcome))
            mediaFile = media;
    }

    // Opens the file only when the prompt asks for it. The result joins the list like any step's,
    // so a failed opening turns the whole summary into a failure.
    if (mediaFile && LocalIntentRouter::wantsOpenGeneratedMediaDirect(lower)) {
        const QString media = *mediaFile;
        const auto openMedia = [media] { return PathOpener::open(media); };
        ToolResult opened = co_await runBlocking(&m_context, openMedia);
        results.append(std::move(opened));
        m_observer.logActivity(QStringLiteral("arrow.up.forward.app"), QStringLiteral("Opened image"),
                    PathText::lastComponent(media));
    }

    // The check reads the disk (the shell test and the audit), so it runs on the pool
    // on a copy of the counters as they are now.
    auto firstTest = localPlanFulfilmentTest(plan, projectRoot, run.stats);
    PlanFulfillment fulfilment = co_await runBlocking(&m_context, firstTest);

    // Only plans that scaffold a project are repaired; any other unfulfilled plan goes straight to
    // its summary.
    if (!fulfilment.fulfilled && plan.calls(ProjectTools::scaffoldProject)) {
        RepairOutcome repaired = co_await repairFailedScaffold(plan, fulfilment, results, projectRoot, attachments,
                                                               requiresCodeFix, conversation, logToChat, jobID, run);
        // The returned list already contains the earlier results, so it replaces the old one
        // rather than being appended.
        fulfilment = repaired.fulfilment;
        results = repaired.results;
    }

    // The bar reaches its end in both cases; the label alone tells whether the plan kept its
    // promise.
    m_observer.applyProgress(1.0, fulfilment.fulfilled ? QStringLiteral("Complete") : QStringLiteral("Incomplete"),
                  plan.summary);

    // The document describes a project that passed the check, so it is written after the repairs
    // and not for an unfulfilled plan. A plan without a scaffold folder gets none.
    if (fulfilment.fulfilled) {
        if (const std::optional<QString> folder = AgentToolArgumentRepair::scaffoldOutputPath(plan, projectRoot)) {
            const QString path = *folder;
            const auto document = [path] { localPlanWriteProjectDocument(path); };
            co_await runBlocking(&m_context, document);
        }
    }

    // The verdict covers every collected result: a first build that failed still makes the summary
    // a failure even when a repair later fulfilled the plan.
    co_return std::optional<ToolResult>(localPlanSummary(plan, fulfilment, results));
}
