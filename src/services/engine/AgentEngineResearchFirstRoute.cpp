// The research-first build: a minimal Xcode project on disk before any model waits,
// then a research pass whose report the chat shows, the project's documents keep and the
// agent receives as the architecture to follow; then the army, the hyper army or the
// mission route.

#include "services/engine/AgentEngine.h"

#include "platform/PathText.h"
#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/engine/ForegroundRun.h"
#include "services/engine/ResearchBootstrapRoot.h"
#include "services/foundation/StudioPreferences.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/gates/ResearchEngine.h"
#include "services/gates/SmokeTestProtocol.h"
#include "services/generation/DocumentationGenerator.h"
#include "services/jobs/DedeDaZezuzavCoordinator.h"
#include "services/understanding/IntentRouteLog.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/LocalIntentRouterScaffoldPlans.h"

#include <QFileInfo>
#include <QPointer>

namespace {

constexpr int kResearchReportThoughts = 6;
constexpr qsizetype kBootstrapFailureCut = 200;
constexpr qsizetype kProjectDocsCut = 280;

// The first non-empty lines of the report.
QStringList researchReportHeadLines(const QString& report, int count)
{
    // Stops once count lines are kept and skips only truly empty ones, so a line of spaces still
    // counts. With count 2, a report of A, an empty line, B and C gives A and B; an empty report
    // gives an empty list and the caller adds no thought.
    QStringList lines;
    for (const QString& line : report.split(QLatin1Char('\n'))) {
        if (lines.size() >= count)
            break;
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

} // namespace

// The stages run strictly in order, since each feeds the next: the bootstrap settles the folder,
// the research yields the report, and the hand-off passes both on. A failed bootstrap does not end
// the route; a stop ends it quietly at one of the checks between stages.
QCoro::Task<void> AgentEngine::routeResearchFirstBuild(std::shared_ptr<ForegroundRun> run)
{
    // The engine may be destroyed while this coroutine is suspended, so after a tool or army call
    // this guard is tested before a member is touched. Without it the resumed code would use a
    // dead object.
    const QPointer<AgentEngine> self(this);
    LocalIntentRouter::logIntentRoute(QStringLiteral("runNow.researchFirstAIBuild"), run->prompt);
    m_activity->pushThinking(QStringLiteral("Research-first — local bootstrap, then internet search, then AI writes code (no "
                                            "template dump)"),
                             AgentThinkingLineKind::planning);
    appendChatMessage(ChatMessageRole::assistant,
                      QStringLiteral("🔬 **Building from research + AI (not a pre-made template)**\n\nCreating a "
                                     "minimal Xcode project on your Mac first — then searching docs and writing real "
                                     "code."));
    m_activity->appendThought(QStringLiteral("Research-first build — bootstrap locally before any model wait"),
                              AgentThoughtPhase::reasoning);

    // ---- local bootstrap ----
    const QString startRoot = run->root;
    QString bootstrapRoot = startRoot;
    // The bootstrap's tool calls share one conversation and one run context, kept in
    // this frame for as long as any of the calls runs.
    AIMessages bootstrapMessages;
    AgentRunContext bootstrapRun;
    if (run->token)
        bootstrapRun.cancel = *run->token;
    const std::optional<LocalIntentRouter::Plan> plan = LocalIntentRouter::researchFirstBootstrapPlan(
        run->prompt, startRoot.isEmpty() ? std::nullopt : std::optional<QString>(startRoot));
    if (plan) {
        m_activity->pushThinking(QStringLiteral("Local bootstrap — minimal Xcode project on disk (no AI wait)"),
                                 AgentThinkingLineKind::action);
        m_activity->appendChatProgress(QStringLiteral("📁 Creating minimal Xcode project locally (no AI wait)…"));
        QStringList outputs;
        for (const LocalIntentRouter::Plan::Step& step : plan->steps) {
            // Read afresh for each step because run is shared and may change while a call is
            // awaited. An empty string becomes "no root" here, as it does for the plan above.
            const std::optional<QString> root
                = run->root.isEmpty() ? std::nullopt : std::optional<QString>(run->root);
            const QString output = co_await runOneTool(step.name, QJsonObject::fromVariantMap(step.args), root,
                                                       bootstrapMessages, true, std::nullopt, bootstrapRun);
            if (!self)
                throw AwaitingObjectGone{};
            outputs.append(output);
            if (run->cancelled())
                co_return;
        }

        // The first call's result decides: later calls only add to the report.
        const QString joined = outputs.join(QStringLiteral("\n\n"));
        // Outputs "✅ A" and "❌ B" join to a text that starts with ✅ and count as success; in the
        // reverse order the text starts with ❌ and goes to the warning branch, cut to 200
        // characters.
        if (joined.startsWith(QStringLiteral("✅"))) {
            appendChatMessage(ChatMessageRole::assistant, joined);
            m_activity->logActivity(QStringLiteral("folder.badge.plus"), QStringLiteral("Bootstrap"),
                                    QStringLiteral("Minimal Xcode project"));
            const ResearchBootstrapRoot::Choice choice = ResearchBootstrapRoot::choose(*plan, run->prompt, startRoot);
            bootstrapRoot = choice.root;
            if (choice.syncChat)
                syncActiveProjectPath(choice.root);
        } else if (!joined.isEmpty()) {
            m_activity->appendChatProgress(QStringLiteral("⚠️ Bootstrap: ") + Text::prefix(joined, kBootstrapFailureCut));
        }
    }

    // ---- research ----
    applyProgress(0.08, QStringLiteral("Research"), QStringLiteral("Searching before AI writes code"),
                  run->profile.name);
    m_activity->appendThought(QStringLiteral("ResearchEngine.run — internet search (no Ollama)"), AgentThoughtPhase::reasoning);
    const CancelToken researchCancel = run->token ? *run->token : CancelToken();
    const ResearchEngine::Result research
        = co_await ResearchEngine::run(this, run->prompt, run->profile, researchCancel);
    if (run->cancelled())
        co_return;
    const QString report = research.markdown;
    appendChatMessage(ChatMessageRole::assistant,
                      QStringLiteral("🔬 **Research phase complete** — use these notes when writing code:\n\n") + report);
    for (const QString& line : researchReportHeadLines(report, kResearchReportThoughts))
        m_activity->appendThought(line, AgentThoughtPhase::reasoning);
    m_activity->logActivity(QStringLiteral("magnifyingglass"), QStringLiteral("Research"), research.category);

    // ---- documentation ----
    const QString docsFolder = WorkspaceBoundaryGuard::normalizeWorkspacePath(bootstrapRoot);
    if (!docsFolder.isEmpty() && QFileInfo::exists(docsFolder)) {
        const QString projectName = PathText::lastComponent(docsFolder);
        // Captures copies, because the work runs outside this coroutine and must not depend on
        // references into its frame.
        const auto storeNotes = [report, docsFolder, projectName] {
            DocumentationGenerator::storeResearchNotes(report, docsFolder, projectName);
        };
        co_await runBlocking(this, storeNotes);
        m_activity->pushThinking(QStringLiteral("Writing PROJECT.md + Docs/ from research"), AgentThinkingLineKind::action);
        // A fresh conversation keeps the bootstrap's messages out of this call, while bootstrapRun
        // is reused so that the stop token stays the same.
        AIMessages docsMessages;
        // Built outside the co_await: g++ 12 cannot keep an initializer list's array in
        // the coroutine frame.
        const QJsonObject docsArgs{{QStringLiteral("path"), docsFolder}};
        const QString docs = co_await runOneTool(QStringLiteral("generate_project_docs"), docsArgs, docsFolder,
                                                 docsMessages, true, std::nullopt, bootstrapRun);
        if (!self)
            throw AwaitingObjectGone{};
        if (!docs.isEmpty())
            m_activity->appendChatProgress(QStringLiteral("📄 ") + Text::prefix(docs, kProjectDocsCut));
        // The audit shares a job with the writing because its kind goes into the project markdown.
        // It comes after the tool call, so it judges the folder with whatever that call left
        // there.
        const auto writeSummary = [report, docsFolder, projectName] {
            const SmokeTestProtocol::AuditResult audit = SmokeTestProtocol::audit(docsFolder);
            DocumentationGenerator::writeProjectMarkdown(docsFolder, projectName, audit.kind, report);
        };
        co_await runBlocking(this, writeSummary);
        if (run->cancelled())
            co_return;
    }

    // ---- the research becomes the architecture the agent implements ----
    run->composedPrompt += QStringLiteral("\n\n## Research notes (implement this architecture — do NOT use built-in "
                                          "rich templates)\n")
        + report;

    // ---- hand-off ----
    const QString armyRoot = !docsFolder.isEmpty() ? docsFolder : !bootstrapRoot.isEmpty() ? bootstrapRoot : run->root;
    const int workerCount = runs().workerLimit(run->mode, run->prompt);
    // An army needs all of these at once. A worker count of 1 fails the last test and goes
    // straight to the mission route, as does an image request.
    const bool armyConditions = run->promptKind == PromptIntentRouter::Kind::action
        && StudioPreferences::shared().hyperArmyEnabled() && !run->skipArmy
        && run->secondIntent.kind.tag != MasterTaskIntent::KindTag::imageCreate && workerCount > 1;
    if (armyConditions) {
        // Shown whenever the conditions hold, also when no army follows.
        m_activity->pushThinking(QStringLiteral("Deploying Army of Workers — ") + QString::number(workerCount)
                         + QStringLiteral(" roles on 2×7B GPU slots (research already done)"),
                                 AgentThinkingLineKind::planning);
        // Three states: empty means no army took the request and the mission route follows; true
        // and false are both outcomes and go to continueAfterResearchArmy. Test for presence, not
        // for the value, or a false outcome would be routed a second time.
        std::optional<bool> armyTaken;
        // The coordinator is asked first; the hyper army is the second choice and needs max mode.
        // In another mode a refusal leaves armyTaken empty.
        if (DedeDaZezuzavCoordinator::shouldDeployArmy(run->prompt, workerCount)) {
            armyTaken = co_await spawnDedeDaZezuzavIfNeeded(run->prompt, run->context, armyRoot, run->mode,
                                                            run->profile, workerCount, report);
        } else if (run->mode == AgentMode::max) {
            armyTaken = co_await spawnHyperArmy(run->prompt, run->context, armyRoot, run->mode, run->profile,
                                                workerCount);
        }
        if (!self)
            throw AwaitingObjectGone{};
        if (armyTaken) {
            co_await continueAfterResearchArmy(run, *armyTaken, armyRoot, workerCount, report);
            co_return;
        }
    }

    // routeMissionAndAfter receives nothing but the run, so the folder, the report and the build
    // flag must be stored on it before the call.
    run->singleCoderBuild = LocalIntentRouter::looksLikeSimpleMacAppBuild(run->lower);
    run->rootSnapshot = armyRoot;
    run->researchNotes = report;
    co_await routeMissionAndAfter(run);
}
