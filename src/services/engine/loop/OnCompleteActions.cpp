/*
 * Carries out what a parsed job asks for once its work is finished: launching the built app, or
 * opening or running the project in Xcode, with a build first where one is needed. The shorter
 * `fulfillOnCompleteActions` collects the job, task row and done set from the host and hands them
 * to the longer one, which repeats build and actions for up to three cycles. Each cycle builds
 * through `runXcodeBuildFixLoop`, then sends the outstanding actions through `runOnCompleteTool`.
 * The done set carries over between cycles, so a retry repeats only what failed. Progress goes to
 * the task row when there is one, otherwise to the live activity.
 */
#include "services/engine/loop/OnCompleteActions.h"

#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/xcode/AppLaunchToolHandlers.h"
#include "services/xcode/XcodeTools.h"
#include "services/engine/common/AgentRunContext.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/AgentLoopHost.h"
#include "services/engine/loop/AgentLoopObserver.h"
#include "services/engine/loop/ToolCallRunner.h"
#include "services/engine/loop/ToolLiveStatus.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/jobs/AgentWorkStatus.h"
#include "services/projects/AppleProjectFolder.h"
#include "services/projects/ProjectToolDeclarations.h"
#include "services/projects/ShellAppContent.h"

#include <QFileInfo>

namespace {

using OnCompleteAction = ParsedUserJob::OnCompleteAction;

// Builds, cycles of the actions and attempts inside one build loop all stop at three.
constexpr int kOnCompleteRetryLimit = 3;
// Upper bound on how much of the build log's summary goes into the failure message.
constexpr qsizetype kOnCompleteSummaryKept = 800;

QString onCompleteProjectName(const ParsedUserJob& job)
{
    if (job.targetProject.kind == ParsedUserJob::TargetProject::Kind::autoDiscover || job.targetProject.path.isEmpty())
        return QStringLiteral("open project");
    // The last path component with its extension: "/work/Demo.xcodeproj" gives "Demo.xcodeproj".
    return QFileInfo(job.targetProject.path).fileName();
}

// The title a task row is shown under while its actions run.
QString onCompleteTaskTitle(const ParsedUserJob& job)
{
    return job.workerDisplayTitle();
}

struct OnCompleteStep {
    OnCompleteAction action;
    QLatin1StringView tool;
    // UTF-8, unlike `tool`: the texts hold dashes and arrows, so they must be read with
    // `fromUtf8`.
    const char* thought;
};

// The fixed order in which actions run, whatever the job listed.
const OnCompleteStep kOnCompleteSteps[] = {
    {OnCompleteAction::launchApp, AppLaunchTools::launchMacApp, "Build succeeded — launching built .app"},
    {OnCompleteAction::openXcode, ProjectTools::openXcode, "Opening project in Xcode"},
    {OnCompleteAction::xcodeRun, ProjectTools::xcodeRun, "Running Product → Run in Xcode (fix signing if needed)"},
};

// Whether any listed action needs a built app first.
bool onCompleteNeedsBuild(const ParsedUserJob& job)
{
    // Looks at what the job lists, not at what is already done. `openCanvas` is left out, so a job
    // listing only that goes straight past the build.
    return job.onComplete.contains(OnCompleteAction::launchApp) || job.onComplete.contains(OnCompleteAction::openXcode)
        || job.onComplete.contains(OnCompleteAction::xcodeRun);
}

// The live status shown while one action runs.
QString onCompleteActionPhase(OnCompleteAction action, const ParsedUserJob& job)
{
    // The default stands for `xcodeRun`, the remaining action of the step table. A new row in the
    // table needs its own case here and in `onCompleteSuccessLine`, or it is reported as a run in
    // Xcode.
    switch (action) {
    case OnCompleteAction::launchApp:
        return QStringLiteral("Launching ") + job.workerProjectTitle() + QStringLiteral(".app");
    case OnCompleteAction::openXcode:
        return QStringLiteral("Opening ") + job.workerProjectTitle() + QStringLiteral(" in Xcode");
    default:
        return QStringLiteral("Running app in Xcode");
    }
}

// The summary line of an action that succeeded.
QString onCompleteSuccessLine(OnCompleteAction action, const QString& projectName)
{
    switch (action) {
    case OnCompleteAction::launchApp:
        return QStringLiteral("🚀 **Launched** the built app.");
    case OnCompleteAction::openXcode:
        return QStringLiteral("📂 **Opened** ") + projectName + QStringLiteral(" in Xcode.");
    default:
        return QStringLiteral("▶️ **Ran** ") + projectName + QStringLiteral(" in Xcode.");
    }
}

// Whether every listed action is done (an empty done set never is).
bool onCompleteAllDone(const ParsedUserJob& job, const std::set<OnCompleteAction>& done)
{
    // With `launchApp` and `openXcode` listed and only `launchApp` done, the second pass turns
    // this false. Done actions that the job does not list make no difference.
    bool allDone = !done.empty();
    for (const OnCompleteAction action : job.onComplete)
        allDone = allDone && done.count(action) > 0;
    return allDone;
}

// The outcome when the build still fails in the last cycle, with the build log's summary.
OnCompleteOutcome onCompleteBuildFailed(const QString& buildLog)
{
    const QString summary = XcodeTools::parseBuildLog(buildLog).summary();
    return OnCompleteOutcome{false, QStringLiteral("⚠️ Build did not succeed after ")
                                        + QString::number(kOnCompleteRetryLimit)
                                        + QStringLiteral(" attempts — cannot launch.\n")
                                        + Text::prefix(summary, kOnCompleteSummaryKept)};
}

// The outcome when the actions are still not all done after the last cycle.
OnCompleteOutcome onCompleteCyclesExhausted(const QStringList& lines)
{
    // `lines` spans all cycles, so an action that failed three times appears three times. The
    // fixed sentence is for a run in which no action left a line.
    const QString body = lines.isEmpty() ? QStringLiteral("Launch/run did not succeed.") : lines.join(QLatin1Char('\n'));
    return OnCompleteOutcome{false, body + QStringLiteral("\n⚠️ Could not finish after ")
                                        + QString::number(kOnCompleteRetryLimit)
                                        + QStringLiteral(" build/run attempts.")};
}

} // namespace

OnCompleteActions::OnCompleteActions(AgentLoop& loop)
    : m_loop(loop), m_context(loop.context()), m_observer(loop.observer()), m_host(loop.host())
{
}

void OnCompleteActions::taskTouchLive(const QUuid& taskID, const QString& status, const std::optional<QString>& title)
{
    m_observer.taskTouchLive(taskID, status, title);
}

// Runs one tool as if a model had called it, through the loop's own tool runner, and returns its
// result. The run context and conversation live in this coroutine's frame, so they stay valid
// until the awaited call has finished.
QCoro::Task<ToolResult> OnCompleteActions::runOnCompleteTool(QString name, QString root, bool logToChat,
                                                    std::optional<QUuid> taskID)
{
    // A run of its own: its counters and conversation are dropped, only the result counts.
    // It builds on the request's behalf, so it goes on from the request's build state.
    AgentRunContext run;
    run.publishesStats = false;
    run.xcodeBuildAttempt = m_host.xcodeBuildAttempt();
    run.lastBuildError = m_host.lastBuildError();
    run.cancel = m_host.runCancelToken(std::nullopt);
    run.origin = m_host.runOrigin(std::nullopt);
    AIMessages conversation;
    const QJsonObject args{{QStringLiteral("path"), root}};
    // Goes through a local because g++ 12 frees the temporary of a `co_return co_await` twice; the
    // shorter `fulfillOnCompleteActions` does the same.
    ToolResult result = co_await m_loop.tools().runOneTool(name, args, root, conversation, logToChat, taskID, run);
    co_return result;
}

// The entry for the current request: without an active job, or with no actions listed, it returns
// a default outcome and touches nothing.
QCoro::Task<OnCompleteOutcome> OnCompleteActions::fulfillOnCompleteActions(QString projectRoot, bool logToChat)
{
    const std::optional<ParsedUserJob> job = m_host.activeParsedJob();
    if (!job || job->onComplete.isEmpty())
        co_return OnCompleteOutcome{};
    const std::optional<QUuid> taskID = m_host.currentTaskRow();
    const std::set<OnCompleteAction> fulfilled = m_host.fulfilledOnComplete();
    OnCompleteOutcome outcome = co_await fulfillOnCompleteActions(projectRoot, logToChat, job, taskID, fulfilled);
    co_return outcome;
}

void OnCompleteActions::touchPhase(const std::optional<QUuid>& taskID, const QString& text, const QString& title)
{
    if (taskID)
        taskTouchLive(*taskID, text, title);
    else
        m_observer.touchLiveActivity(text, title);
}

// Records a success in up to three places: the caller's set, which steers the remaining cycles;
// the task manager, where the next call for the same row reads its done set; and the observer,
// told with or without a row.
void OnCompleteActions::markFulfilled(OnCompleteAction action, const std::optional<QUuid>& taskID,
                                      std::set<OnCompleteAction>& done)
{
    done.insert(action);
    if (taskID)
        m_host.taskManager().markFulfilled(*taskID, action);
    m_observer.onCompleteActionFulfilled(action);
}

QCoro::Task<OnCompleteOutcome> OnCompleteActions::fulfillOnCompleteActions(QString projectRoot, bool logToChat,
                                                                     std::optional<ParsedUserJob> parsedJob,
                                                                     std::optional<QUuid> taskID,
                                                                     std::set<OnCompleteAction> fulfilled)
{
    if (!parsedJob || parsedJob->onComplete.isEmpty())
        co_return OnCompleteOutcome{};
    const ParsedUserJob job = *parsedJob;
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot);
    // Checked before any build or status: a placeholder shell ends the job here, without using up
    // a cycle.
    if (ProjectNameSanitizer::isShellAppContent(root))
        co_return OnCompleteOutcome{
            false, QStringLiteral("⚠️ Cannot run — project is still a placeholder shell. Ask DUZIVE to implement "
                                  "Swift first.")};

    // With a task row the task manager's record wins and `fulfilled` is ignored; the argument
    // counts only for a run without a row.
    std::set<OnCompleteAction> done = taskID ? m_host.taskManager().fulfilledActions(*taskID) : fulfilled;
    const QString title = onCompleteTaskTitle(job);
    const bool needsBuild = onCompleteNeedsBuild(job);
    const QString name = onCompleteProjectName(job);
    QStringList lines;
    int cycle = 1;
    m_observer.setXcodeBuildAttempt(1);
    // Left only by a return or an exception. If the launch fails in cycle 1 while opening Xcode
    // succeeds, cycle 2 builds again and retries the launch alone.
    for (;;) {
        if (needsBuild) {
            touchPhase(taskID, AgentWorkStatus::subStatus(QStringLiteral("build"), root, job.workerProjectTitle(), cycle),
                       title);
            const std::pair<bool, QString> build = co_await runXcodeBuildFixLoop(root, logToChat, taskID);
            if (!build.first) {
                // Actions never run on a failed build. Failures in cycles 1 and 2 start the next
                // cycle; one in cycle 3 ends the job with that last build's log.
                if (cycle < kOnCompleteRetryLimit) {
                    ++cycle;
                    // The build loop has just published its own attempt count, so the cycle number
                    // is set again: after three attempts in cycle 1 the shown value goes from 3 to
                    // 2.
                    m_observer.setXcodeBuildAttempt(cycle);
                    continue;
                }
                co_return onCompleteBuildFailed(build.second);
            }
        }

        bool ok = true;
        for (const OnCompleteStep& step : kOnCompleteSteps) {
            if (!job.onComplete.contains(step.action) || done.count(step.action))
                continue;
            touchPhase(taskID, onCompleteActionPhase(step.action, job), title);
            m_observer.appendThought(QString::fromUtf8(step.thought), AgentThoughtPhase::step);
            const ToolResult result = co_await runOnCompleteTool(QString(step.tool), root, logToChat, taskID);
            if (!result.ok) {
                lines.append(result.text);
                ok = false;
                // A failed action does not hold back the ones after it; they still run in this
                // cycle.
                continue;
            }
            markFulfilled(step.action, taskID, done);
            lines.append(onCompleteSuccessLine(step.action, name));
        }

        // The engine opens no canvas: listing it asks for nothing to be built or run.
        if (job.onComplete.contains(OnCompleteAction::openCanvas))
            markFulfilled(OnCompleteAction::openCanvas, taskID, done);
        // The text may still hold failure lines from earlier cycles, and it is empty when no table
        // action had to run, as with a job listing only `openCanvas`.
        if (ok && onCompleteAllDone(job, done))
            co_return OnCompleteOutcome{true, lines.join(QLatin1Char('\n'))};
        if (cycle >= kOnCompleteRetryLimit)
            co_return onCompleteCyclesExhausted(lines);
        touchPhase(taskID, QStringLiteral("Fixing signing team"), title);
        ++cycle;
        m_observer.setXcodeBuildAttempt(cycle);
    }
}

// Builds the project with up to three attempts of its own, so three cycles can reach nine
// attempts. Returns whether it succeeded and the raw output, and publishes the attempt count and
// last build error on the way. Terminal streaming, once switched on, must be ended on every path
// except when the engine is gone.
QCoro::Task<std::pair<bool, QString>> OnCompleteActions::runXcodeBuildFixLoop(QString projectRoot, bool logToChat,
                                                                        std::optional<QUuid> taskID)
{
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot);
    const QString dir = AppleProjectFolder::resolveAppleProjectDirectory(root);
    const QString limit = QString::number(kOnCompleteRetryLimit);
    m_observer.appendThought(QStringLiteral("Running xcodebuild fix loop (up to ") + limit + QStringLiteral(" attempts)"),
                  AgentThoughtPhase::step);
    m_observer.pushThinking(QStringLiteral("Build fix loop — xcodebuild + signing retry"), AgentThinkingLineKind::action);
    m_observer.activateTerminalStreaming(true);
    m_observer.appendTerminalCommand(QStringLiteral("xcodebuild fix loop (up to ") + limit + QStringLiteral(" attempts)"), dir);

    const CancelToken cancel = m_host.runCancelToken(std::nullopt);
    // Captures only `dir`, by value, so the blocking work touches no member of this object;
    // `token` is needed only for the duration of the call.
    auto loop = [dir](const CancelToken& token) {
        return XcodeTools::buildFixLoop(dir, kOnCompleteRetryLimit, std::nullopt, &token);
    };
    XcodeTools::BuildFixResult result;
    try {
        result = co_await runBlocking(&m_context, std::move(loop), cancel);
    } catch (const AwaitingObjectGone&) {
        throw; // the engine is gone: nothing of it may be touched
    } catch (...) {
        // Any other exception still finds the engine alive, so streaming is ended before passing
        // it on.
        m_observer.endTerminalStreaming();
        throw;
    }
    m_observer.setXcodeBuildAttempt(result.attempts);

    // Without a job for this row the status is worded with no project name.
    const std::optional<ParsedUserJob> liveJob = m_loop.toolStatus().liveParsedJob(taskID);
    const std::optional<QString> projectName = liveJob ? std::optional<QString>(liveJob->workerProjectTitle())
                                                       : std::nullopt;
    const QString status = AgentWorkStatus::subStatus(QStringLiteral("build"), dir, projectName, result.attempts);
    if (taskID) {
        taskTouchLive(*taskID, status);
    } else {
        const std::optional<QString> title = m_host.activeParsedJob()
            ? std::optional<QString>(onCompleteTaskTitle(*m_host.activeParsedJob()))
            : std::nullopt;
        m_observer.touchLiveActivity(status, title);
    }

    if (result.success) {
        m_observer.setLastBuildError(std::nullopt);
    } else {
        const XcodeTools::ParsedBuildLog parsed = XcodeTools::parseBuildLog(result.output);
        // The first parsed error stands for the whole build. A log in which the parser finds none
        // clears the stored error, and the chat line below then says "see log".
        m_observer.setLastBuildError(parsed.errors.isEmpty() ? std::nullopt : std::optional<QString>(parsed.errors.first()));
        m_observer.appendThought(QStringLiteral("Build still failing after ") + QString::number(result.attempts)
                          + QStringLiteral(" attempt(s):\n") + parsed.summary(),
                                  AgentThoughtPhase::diagnosis);
        // Reads the error back through the host, so `setLastBuildError` has to come first.
        if (logToChat)
            m_observer.appendChatProgress(QStringLiteral("⚠️ Build failed — ") + m_host.lastBuildError().value_or(QStringLiteral("see log")));
    }
    // Reached after a failed build as well as a successful one; a failure is reported in the
    // returned pair, not thrown.
    m_observer.endTerminalStreaming();
    co_return std::make_pair(result.success, result.output);
}
