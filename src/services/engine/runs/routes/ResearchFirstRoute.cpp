// The research-first build: a minimal Xcode project on disk before any model waits,
// then a research pass whose report the chat shows, the project's documents keep and the
// agent receives as the architecture to follow; then the army, the hyper army or the
// worker routes.

#include "services/engine/runs/routes/ResearchFirstRoute.h"

#include "platform/PathText.h"
#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ProgressReporter.h"
#include "services/engine/runs/BackgroundJobs.h"
#include "services/engine/sessions/ChatSessionController.h"
#include "services/engine/runs/ResearchBootstrapRoot.h"
#include "services/engine/missions/MissionLaunch.h"
#include "services/engine/runs/ForegroundRun.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/StudioPreferences.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/chat/ResearchEngine.h"
#include "services/projects/SmokeTestProtocol.h"
#include "services/generation/DocumentationGenerator.h"
#include "services/jobs/DedeDaZezuzavCoordinator.h"
#include "services/projects/ProjectToolDeclarations.h"
#include "services/understanding/IntentRouteLog.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/LocalIntentRouterScaffoldPlans.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/ToolCallRunner.h"

#include <QFileInfo>
#include <QPointer>

namespace {

// These limits cut only what is echoed as progress: six report lines in the thoughts, 200
// characters of a failed bootstrap and 280 of the documentation output. The report itself goes on
// in full.
constexpr int kResearchReportThoughts = 6;
constexpr qsizetype kBootstrapFailureCut = 200;
constexpr qsizetype kProjectDocsCut = 280;

// The first non-empty lines of the report.
QStringList researchReportHeadLines(const QString& report, int count)
{
    QStringList lines;
    for (const QString& line : report.split(QLatin1Char('\n'))) {
        // Tested before a line is added, so a count of zero gives an empty list.
        if (lines.size() >= count)
            break;
        // Blank lines do not use up the count: for "# Plan", an empty line, "Models" and "Views"
        // with a count of 2, the result is "# Plan" and "Models". A line holding only spaces is
        // not empty and does count.
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

// The research handed on to the worker rows, with the folder the army would have had;
// false, the answer of a route that leaves the run to the rows after it.
bool handOnToWorkers(ForegroundRun& run, const QString& armyRoot, const QString& report)
{
    // These fields are how the research reaches the later rows. `WorkerRoutes::armies` falls back
    // to `rootSnapshot` when the run has no folder of its own, and passes `researchNotes` to the
    // army it spawns.
    run.singleCoderBuild = run.reading.flags.simpleBuild;
    run.rootSnapshot = armyRoot;
    run.researchNotes = report;
    run.preparedForWorkers = true;
    return false;
}

} // namespace

// The steps depend on each other: the documentation needs the folder from the bootstrap and the
// report from the research, and the hand-off needs both. A missing value from either of the first
// two, or false from the documentation, means the run was stopped. It is then answered with true,
// so that the walk does not carry on with a stopped run.
QCoro::Task<bool> ResearchFirstRoute::run(std::shared_ptr<ForegroundRun> run)
{
    const Parts& parts = m_parts;
    LocalIntentRouter::logIntentRoute(QStringLiteral("runNow.researchFirstAIBuild"), run->prompt);
    parts.activity.pushThinking(QStringLiteral("Research-first — local bootstrap, then internet search, then AI writes "
                                                  "code (no template dump)"),
                                   AgentThinkingLineKind::planning);
    parts.sessions.appendAppMessage(
        QStringLiteral("🔬 **Building from research + AI (not a pre-made template)**\n\nCreating a minimal Xcode "
                       "project ")
            + PlatformWords::onThisMachine() + QStringLiteral(" first — then searching docs and writing real code."));
    parts.activity.appendThought(QStringLiteral("Research-first build — bootstrap locally before any model wait"),
                                    AgentThoughtPhase::reasoning);

    // The bootstrap's tool calls and the documentation call share one run context, kept
    // alive for as long as any of the calls runs.
    auto tools = std::make_shared<AgentRunContext>();
    // Copying the token into the shared context ties the tool calls to the run's own stop. A run
    // without a token leaves the context's default in place.
    if (run->token)
        tools->cancel = *run->token;
    const std::optional<QString> bootstrapRoot = co_await bootstrap(run, tools);
    // Only a missing value ends the run here. An empty string is a valid answer, given when the
    // run had no folder and no bootstrap succeeded, and the research still goes ahead.
    if (!bootstrapRoot)
        co_return true;
    const std::optional<QString> report = co_await research(run);
    if (!report)
        co_return true;

    // The documents are written only into a folder that exists on disk. Without one this step is
    // skipped, and the report still reaches the agent through the prompt and the hand-off.
    const QString docsFolder = WorkspaceBoundaryGuard::normalizeWorkspacePath(*bootstrapRoot);
    if (!docsFolder.isEmpty() && QFileInfo::exists(docsFolder)) {
        const bool documented = co_await document(run, *report, docsFolder, tools);
        if (!documented)
            co_return true;
    }

    // The research becomes the architecture the agent implements.
    run->composedPrompt += QStringLiteral("\n\n## Research notes (implement this architecture — do NOT use built-in "
                                          "rich templates)\n")
        + *report;

    // The first folder that is not empty wins: the normalized one, then the bootstrap's own, then
    // the run's. If the bootstrap gave "/work/App" and normalizing it gave an empty string,
    // "/work/App" is used.
    const QString armyRoot = !docsFolder.isEmpty() ? docsFolder : !bootstrapRoot->isEmpty() ? *bootstrapRoot : run->root;
    co_return co_await handOff(run, *report, armyRoot);
}

// The plan's steps run one after another, each awaited before the next begins. Having no plan or a
// failed first step is not an error for the caller: both return the folder the run started with,
// and the build goes on from there.
QCoro::Task<std::optional<QString>> ResearchFirstRoute::bootstrap(std::shared_ptr<ForegroundRun> run,
                                                                  std::shared_ptr<AgentRunContext> tools)
{
    const Parts& parts = m_parts;
    const QPointer<QObject> self(&parts.owner);
    // Kept apart from `run->root`, which is read again for each step, so the fallback stays the
    // folder the run had on entry even if the run's folder changes during a call.
    const QString startRoot = run->root;
    const std::optional<LocalIntentRouter::Plan> plan = LocalIntentRouter::researchFirstBootstrapPlan(
        run->prompt, startRoot.isEmpty() ? std::nullopt : std::optional<QString>(startRoot));
    if (!plan)
        co_return startRoot;

    parts.activity.pushThinking(QStringLiteral("Local bootstrap — minimal Xcode project on disk (no AI wait)"),
                                   AgentThinkingLineKind::action);
    parts.activity.appendChatProgress(QStringLiteral("📁 Creating minimal Xcode project locally (no AI wait)…"));
    // The bootstrap's calls share one conversation.
    AIMessages messages;
    QStringList outputs;
    // Empty until the first step has reported, then never overwritten. Results of success,
    // failure, failure count as a success; failure, success count as a failure. A plan without
    // steps leaves it empty, which is read as a failure below.
    std::optional<bool> firstSucceeded;
    for (const LocalIntentRouter::Plan::Step& step : plan->steps) {
        const std::optional<QString> root = run->root.isEmpty() ? std::nullopt : std::optional<QString>(run->root);
        const ToolResult output = co_await parts.agentLoop.tools().runOneTool(
            step.name, QJsonObject::fromVariantMap(step.args), root, messages, true, std::nullopt, *tools);
        // This test comes before the output is used, because the next pass of the loop reaches the
        // agent loop through `parts` again.
        if (!self)
            throw AwaitingObjectGone{};
        outputs.append(output.text);
        if (!firstSucceeded)
            firstSucceeded = output.ok;
        // Checked after each call, so a stop keeps the next step from starting. What the finished
        // steps wrote is not undone here.
        if (run->cancelled())
            co_return std::nullopt;
    }

    // The first call's result decides: later calls only add to the report.
    const QString joined = outputs.join(QStringLiteral("\n\n"));
    if (firstSucceeded.value_or(false)) {
        parts.sessions.appendChatMessage(ChatMessageRole::assistant, joined);
        parts.activity.logActivity(QStringLiteral("folder.badge.plus"), QStringLiteral("Bootstrap"),
                                      QStringLiteral("Minimal Xcode project"));
        // The choice carries two answers: the folder to go on with, and whether the chat's active
        // project has to be moved to it. The chat is moved before the folder is returned, so
        // research and documentation start with both in agreement.
        const ResearchBootstrapRoot::Choice choice = ResearchBootstrapRoot::choose(*plan, run->prompt, startRoot);
        if (choice.syncChat)
            parts.sessions.projectLock().syncActiveProjectPath(choice.root);
        co_return choice.root;
    }
    // A failed bootstrap is reported as progress only, cut to its first 200 characters, and
    // without any output nothing is shown.
    if (!joined.isEmpty())
        parts.activity.appendChatProgress(QStringLiteral("⚠️ Bootstrap: ") + Text::prefix(joined, kBootstrapFailureCut));
    co_return startRoot;
}

QCoro::Task<std::optional<QString>> ResearchFirstRoute::research(std::shared_ptr<ForegroundRun> run)
{
    const Parts& parts = m_parts;
    parts.progress.apply(0.08, QStringLiteral("Research"), QStringLiteral("Searching before AI writes code"),
                         run->profile.name);
    parts.activity.appendThought(QStringLiteral("ResearchEngine.run — internet search (no Ollama)"),
                                    AgentThoughtPhase::reasoning);
    const CancelToken researchCancel = run->stopToken();
    const ResearchEngine::Result research
        = co_await ResearchEngine::run(&parts.owner, run->prompt, run->profile, researchCancel);
    // The stop is checked before the result is read, so a stopped run neither shows a report in
    // the chat nor passes one on.
    if (run->cancelled())
        co_return std::nullopt;
    const QString report = research.markdown;
    parts.sessions.appendChatMessage(
        ChatMessageRole::assistant,
        QStringLiteral("🔬 **Research phase complete** — use these notes when writing code:\n\n") + report);
    // The chat has just received the whole report; the thoughts get only its opening lines.
    for (const QString& line : researchReportHeadLines(report, kResearchReportThoughts))
        parts.activity.appendThought(line, AgentThoughtPhase::reasoning);
    parts.activity.logActivity(QStringLiteral("magnifyingglass"), QStringLiteral("Research"), research.category);
    // An empty report is still returned as a value. The caller takes only a missing value as a
    // stop, so a search that found nothing does not end the build.
    co_return report;
}

// The strings are taken by value, so the coroutine's frame owns its copies across every wait. The
// order is fixed by the waits: first the raw notes, then the documentation tool, last the project
// summary.
QCoro::Task<bool> ResearchFirstRoute::document(std::shared_ptr<ForegroundRun> run, QString report, QString docsFolder,
                                               std::shared_ptr<AgentRunContext> tools)
{
    const Parts& parts = m_parts;
    const QPointer<QObject> self(&parts.owner);
    const QString projectName = PathText::lastComponent(docsFolder);
    // The closure holds copies, so the blocking work does not depend on references into this
    // coroutine's frame. `writeSummary` below is built the same way.
    const auto storeNotes = [report, docsFolder, projectName] {
        DocumentationGenerator::storeResearchNotes(report, docsFolder, projectName);
    };
    co_await runBlocking(&parts.owner, storeNotes);
    parts.activity.pushThinking(QStringLiteral("Writing PROJECT.md + Docs/ from research"),
                                   AgentThinkingLineKind::action);
    // The documentation call starts with an empty conversation of its own. What it shares with the
    // bootstrap's calls is the run context, and with it the stop token.
    AIMessages docsMessages;
    // Built outside the co_await: g++ 12 cannot keep an initializer list's array in the
    // coroutine frame.
    const QJsonObject docsArgs{{QStringLiteral("path"), docsFolder}};
    // The tool gets the documentation folder both as its argument and as its root, not
    // `run->root`, which can still name another folder. Only the text of the result is used.
    const QString docs = (co_await parts.agentLoop.tools().runOneTool(QString(ProjectTools::generateProjectDocs), docsArgs,
                                                                         docsFolder, docsMessages, true, std::nullopt, *tools))
                             .text;
    if (!self)
        throw AwaitingObjectGone{};
    if (!docs.isEmpty())
        parts.activity.appendChatProgress(QStringLiteral("📄 ") + Text::prefix(docs, kProjectDocsCut));
    // The audit runs inside this work, after the documentation tool has finished, so the project
    // kind it finds reflects what that tool left in the folder.
    const auto writeSummary = [report, docsFolder, projectName] {
        const SmokeTestProtocol::AuditResult audit = SmokeTestProtocol::audit(docsFolder);
        DocumentationGenerator::writeProjectMarkdown(docsFolder, projectName, audit.kind, report);
    };
    co_await runBlocking(&parts.owner, writeSummary);
    // This is the only stop check in the method. A stop during the documentation call still lets
    // the summary be written, and is reported afterwards.
    co_return !run->cancelled();
}

// The coordinator's army is considered first, and the hyper army only when the coordinator does
// not want the request and the mode is max. If neither is called, the research goes straight to
// the worker rows.
QCoro::Task<bool> ResearchFirstRoute::handOff(std::shared_ptr<ForegroundRun> run, QString report, QString armyRoot)
{
    const Parts& parts = m_parts;
    const QPointer<QObject> self(&parts.owner);
    // The same count decides whether an army is possible, appears in the thought and sizes the
    // army. A limit of 1 rules both armies out.
    const int workerCount = m_parts.background.workerLimit(run->mode, run->prompt);
    const bool armyConditions = run->reading.promptKind == PromptIntentRouter::Kind::action
        && StudioPreferences::shared().hyperArmyEnabled() && !run->skipArmy
        && run->reading.intent.kind.tag != MasterTaskIntent::KindTag::imageCreate && workerCount > 1;
    if (armyConditions) {
        // Shown whenever the conditions hold, also when no army follows.
        parts.activity.pushThinking(QStringLiteral("Deploying Army of Workers — ") + QString::number(workerCount)
                                           + QStringLiteral(" roles on 2×7B GPU slots (research already done)"),
                                       AgentThinkingLineKind::planning);
        // Three states are needed. Empty means no spawner was called, for example when the
        // coordinator refuses outside max mode; false means one was called and declined; true
        // means it took the request. Only the last two go through `continueAfterArmy`.
        std::optional<bool> armyTaken;
        if (DedeDaZezuzavCoordinator::shouldDeployArmy(run->prompt, workerCount)) {
            armyTaken = co_await parts.missionLaunch.spawnDedeDaZezuzavIfNeeded(
                run->prompt, run->context, armyRoot, run->mode, run->profile, workerCount, report);
        } else if (run->mode == AgentMode::max) {
            armyTaken = co_await parts.missionLaunch.spawnHyperArmy(run->prompt, run->context, armyRoot, run->mode,
                                                                       run->profile, workerCount, run->reading);
        }
        // Tested even when neither branch waited, which costs nothing and keeps one check for both
        // spawners.
        if (!self)
            throw AwaitingObjectGone{};
        if (armyTaken) {
            co_return co_await continueAfterArmy(run, *armyTaken, armyRoot, workerCount, report);
        }
    }

    co_return handOnToWorkers(*run, armyRoot, report);
}

// Separates a request that was taken from one that was declined. A taken request is marked as
// handed off before true is returned; a stopped run also answers true, but without that mark, as
// no jobs work on for it.
QCoro::Task<bool> ResearchFirstRoute::continueAfterArmy(std::shared_ptr<ForegroundRun> run, bool armyTaken,
                                                        QString armyRoot, int workerCount, QString report)
{
    const Parts& parts = m_parts;
    if (armyTaken) {
        run->handedOff = true;
        co_return true;
    }
    // A declined army can also mean that the run was stopped during the call, so this is checked
    // before another spawner is tried.
    if (run->cancelled())
        co_return true;
    // The research route calls the hyper army itself when the coordinator does not want
    // the request; only a declined worker army gets the hyper army here.
    if (run->mode == AgentMode::max && DedeDaZezuzavCoordinator::shouldDeployArmy(run->prompt, workerCount)) {
        // Reached after a declined worker army in max mode. In a request the coordinator did not
        // want, the declined call was already the hyper army's, and asking again would only repeat
        // it.
        const bool hyperTaken = co_await parts.missionLaunch.spawnHyperArmy(
            run->prompt, run->context, armyRoot, AgentMode::max, run->profile, workerCount, run->reading);
        if (hyperTaken) {
            run->handedOff = true;
            co_return true;
        }
        if (run->cancelled())
            co_return true;
    }
    // No army took the request and the run was not stopped, so the research stays useful to the
    // rows that follow.
    co_return handOnToWorkers(*run, armyRoot, report);
}
