/*
 * Carries out what a job asked to happen once its work is done: launching the built app, opening
 * the project in Xcode or running it there. The short form of fulfillOnCompleteActions takes job,
 * task and fulfilled actions from the run state and hands them to the long form, which repeats
 * build and actions until the listed actions are marked done or three cycles are used up. Builds
 * go through runXcodeBuildFixLoop, actions through runOnCompleteTool. Both report in text, and an
 * action's success is read from markers in that text. The attempt number, last build error and
 * fulfilled actions are kept in m_state.
 */
#include "services/engine/AgentEngine.h"

#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/devtools/XcodeTools.h"
#include "services/engine/AgentRunContext.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/generation/ProjectScaffolder.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/jobs/AgentWorkStatus.h"
#include "services/projects/ShellAppContent.h"

#include <QFileInfo>

namespace {

using OnCompleteAction = ParsedUserJob::OnCompleteAction;

// Builds, cycles of the actions and attempts inside one build loop all stop at three.
constexpr int kOnCompleteRetryLimit = 3;
// Caps the build summary quoted in the failure reply, counted in QString characters.
constexpr qsizetype kOnCompleteSummaryKept = 800;

// Tools hand back only text, so one of these markers has to be present for an action to count as
// done. A tool that words its success differently would be retried until the cycles run out.
bool onCompleteToolSucceeded(const QString& result)
{
    return result.contains(QStringLiteral("✅")) || result.contains(QLatin1String("Opened"))
        || result.contains(QLatin1String("BUILD SUCCEEDED"));
}

// Name for the chat lines only. A path such as /work/Demo gives "Demo"; an auto-discovered or
// empty path has no name to show and gets the generic wording.
QString onCompleteProjectName(const ParsedUserJob& job)
{
    if (job.targetProject.kind == ParsedUserJob::TargetProject::Kind::autoDiscover || job.targetProject.path.isEmpty())
        return QStringLiteral("open project");
    return QFileInfo(job.targetProject.path).fileName();
}

// The title a task row is shown under while its actions run.
QString onCompleteTaskTitle(const ParsedUserJob& job)
{
    return job.workerDisplayTitle();
}

// One row of the action table. The tool name is decoded as Latin-1 and the thought as UTF-8, so
// only the thought may hold characters such as dashes and arrows.
struct OnCompleteStep {
    OnCompleteAction action;
    const char* tool;
    const char* thought;
};

// The fixed order in which actions run, whatever the job listed.
const OnCompleteStep kOnCompleteSteps[] = {
    {OnCompleteAction::launchApp, "launch_mac_app", "Build succeeded — launching built .app"},
    {OnCompleteAction::openXcode, "open_xcode", "Opening project in Xcode"},
    {OnCompleteAction::xcodeRun, "xcode_run", "Running Product → Run in Xcode (fix signing if needed)"},
};

} // namespace

// The task manager is updated first, because the activity list is then synced to show the new
// status.
void AgentEngine::taskTouchLive(const QUuid& taskID, const QString& status, const std::optional<QString>& title)
{
    m_taskManager->updateSubStatus(taskID, status, title);
    m_activity->syncWorkingTasks();
}

// Runs one tool through runOneTool. The run context, arguments and conversation live in this
// coroutine's frame, so they stay valid across the await.
QCoro::Task<QString> AgentEngine::runOnCompleteTool(QString name, QString root, bool logToChat,
                                                    std::optional<QUuid> taskID)
{
    // A run of its own: its counters and conversation are dropped, only the text counts.
    AgentRunContext run;
    run.publishesStats = false;
    // Shares the foreground run's token, so that stopping that run also stops this tool. With no
    // foreground run the context keeps its own token.
    if (runs().foregroundToken())
        run.cancel = *runs().foregroundToken();
    AIMessages conversation;
    const QJsonObject args{{QStringLiteral("path"), root}};
    QString result = co_await runOneTool(name, args, root, conversation, logToChat, taskID, run);
    co_return result;
}

// Entry for callers that hold no job themselves, such as the post-build repairs. It reads
// everything from the run state before the first await and passes copies on, so a run that changes
// meanwhile does not alter this call.
QCoro::Task<OnCompleteOutcome> AgentEngine::fulfillOnCompleteActions(QString projectRoot, bool logToChat)
{
    const std::optional<ParsedUserJob> job = runs().activeParsedJob();
    if (!job || job->onComplete.isEmpty())
        co_return OnCompleteOutcome{};
    // A concurrent task's own ID wins over the foreground task's, so progress lands on the row of
    // the task that is really running.
    const std::optional<QUuid> taskID = runs().concurrentTaskContext() ? runs().concurrentTaskContext()
                                                                      : runs().foregroundTaskID();
    const std::set<OnCompleteAction> fulfilled = m_state.fulfilledOnComplete;
    OnCompleteOutcome outcome = co_await fulfillOnCompleteActions(projectRoot, logToChat, job, taskID, fulfilled);
    co_return outcome;
}

// Does the work on its own copies of the job and the fulfilled set. Success needs both a cycle
// without a failed action and every listed action marked done.
QCoro::Task<OnCompleteOutcome> AgentEngine::fulfillOnCompleteActions(QString projectRoot, bool logToChat,
                                                                     std::optional<ParsedUserJob> parsedJob,
                                                                     std::optional<QUuid> taskID,
                                                                     std::set<OnCompleteAction> fulfilled)
{
    if (!parsedJob || parsedJob->onComplete.isEmpty())
        co_return OnCompleteOutcome{};
    const ParsedUserJob job = *parsedJob;
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot);
    // Checked before any build: a project that is still a placeholder ends here with advice, and
    // no cycle is spent on it.
    if (ProjectNameSanitizer::isShellAppContent(root))
        co_return OnCompleteOutcome{
            false, QStringLiteral("⚠️ Cannot run — project is still a placeholder shell. Ask DUZIVE to implement "
                                  "Swift first.")};

    // With a task, its own record in the task manager decides what is already done and the passed
    // set is ignored. The passed set counts only when there is no task.
    std::set<OnCompleteAction> done = taskID ? m_taskManager->fulfilledActions(*taskID) : fulfilled;
    // Keeps the three records in step: the local set that steers this loop, the task's record if
    // there is one, and the engine's set that the short form reads next time.
    const auto mark = [&](OnCompleteAction action) {
        done.insert(action);
        if (taskID)
            m_taskManager->markFulfilled(*taskID, action);
        m_state.fulfilledOnComplete.insert(action);
    };
    const QString title = onCompleteTaskTitle(job);
    const auto touchPhase = [&](const QString& text) {
        if (taskID)
            taskTouchLive(*taskID, text, title);
        else
            m_activity->touchLiveActivity(text, title);
    };

    // Judged on the job's list, not on what is already done. A job whose listed Xcode actions were
    // all fulfilled earlier still builds once, then succeeds with an empty summary.
    const bool needsBuild = job.onComplete.contains(OnCompleteAction::launchApp)
        || job.onComplete.contains(OnCompleteAction::openXcode) || job.onComplete.contains(OnCompleteAction::xcodeRun);
    const QString name = onCompleteProjectName(job);
    QStringList lines;
    int cycle = 1;
    m_state.xcodeBuildAttempt = 1;
    for (;;) {
        if (needsBuild) {
            touchPhase(AgentWorkStatus::subStatus(QStringLiteral("build"), root, job.workerProjectTitle(), cycle));
            const std::pair<bool, QString> build = co_await runXcodeBuildFixLoop(root, logToChat, taskID);
            if (!build.first) {
                // Failed builds and failed actions draw on the same cycle count. If the build
                // fails in cycle 1 and the launch fails in cycle 2, cycle 3 is the last; a failed
                // build there returns the parsed log summary.
                if (cycle < kOnCompleteRetryLimit) {
                    ++cycle;
                    m_state.xcodeBuildAttempt = cycle;
                    continue;
                }
                const QString summary = XcodeTools::parseBuildLog(build.second).summary();
                co_return OnCompleteOutcome{false, QStringLiteral("⚠️ Build did not succeed after ")
                                                       + QString::number(kOnCompleteRetryLimit)
                                                       + QStringLiteral(" attempts — cannot launch.\n")
                                                       + Text::prefix(summary, kOnCompleteSummaryKept)};
            }
        }

        // Reset in each cycle, so an earlier failure does not spoil a later cycle in which the
        // remaining actions succeed.
        bool ok = true;
        for (const OnCompleteStep& step : kOnCompleteSteps) {
            // Actions marked done are skipped, so a retry repeats only those that failed. If the
            // launch worked and opening Xcode did not, the next cycle builds again but does not
            // launch a second time.
            if (!job.onComplete.contains(step.action) || done.count(step.action))
                continue;
            switch (step.action) {
            case OnCompleteAction::launchApp:
                touchPhase(QStringLiteral("Launching ") + job.workerProjectTitle() + QStringLiteral(".app"));
                break;
            case OnCompleteAction::openXcode:
                touchPhase(QStringLiteral("Opening ") + job.workerProjectTitle() + QStringLiteral(" in Xcode"));
                break;
            default:
                touchPhase(QStringLiteral("Running app in Xcode"));
                break;
            }
            m_activity->appendThought(QString::fromUtf8(step.thought), AgentThoughtPhase::step);
            const QString result = co_await runOnCompleteTool(QString::fromLatin1(step.tool), root, logToChat, taskID);
            const bool succeeded = onCompleteToolSucceeded(result);
            // A failed action is noted and the later steps still run. It stays unmarked, which is
            // what makes the next cycle try it again.
            if (!succeeded) {
                lines.append(result);
                ok = false;
                continue;
            }
            mark(step.action);
            switch (step.action) {
            case OnCompleteAction::launchApp:
                lines.append(QStringLiteral("🚀 **Launched** the built app."));
                break;
            case OnCompleteAction::openXcode:
                lines.append(QStringLiteral("📂 **Opened** ") + name + QStringLiteral(" in Xcode."));
                break;
            default:
                lines.append(QStringLiteral("▶️ **Ran** ") + name + QStringLiteral(" in Xcode."));
                break;
            }
        }

        // The engine opens no canvas: listing it asks for nothing to be built or run.
        if (job.onComplete.contains(OnCompleteAction::openCanvas))
            mark(OnCompleteAction::openCanvas);
        // Every listed action must be in the done set. With launchApp and openXcode listed and
        // only launchApp done, this turns false and the loop goes on.
        bool allDone = !done.empty();
        for (const OnCompleteAction action : job.onComplete)
            allDone = allDone && done.count(action) > 0;
        if (ok && allDone)
            co_return OnCompleteOutcome{true, lines.join(QLatin1Char('\n'))};
        // Reached only when this cycle left something undone. The reply joins the lines gathered
        // over all cycles, failures included, or uses a general sentence when there are none.
        if (cycle >= kOnCompleteRetryLimit) {
            const QString body = lines.isEmpty() ? QStringLiteral("Launch/run did not succeed.")
                                                 : lines.join(QLatin1Char('\n'));
            co_return OnCompleteOutcome{false, body + QStringLiteral("\n⚠️ Could not finish after ")
                                                   + QString::number(kOnCompleteRetryLimit)
                                                   + QStringLiteral(" build/run attempts.")};
        }
        touchPhase(QStringLiteral("Fixing signing team"));
        ++cycle;
        m_state.xcodeBuildAttempt = cycle;
    }
}

// Runs one build fix loop off the engine's thread and reports it to the activity and terminal
// views. It returns the success flag with the raw output, which the caller parses again for its
// own failure message.
QCoro::Task<std::pair<bool, QString>> AgentEngine::runXcodeBuildFixLoop(QString projectRoot, bool logToChat,
                                                                        std::optional<QUuid> taskID)
{
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot);
    const QString dir = ProjectScaffolder::resolveAppleProjectDirectory(root);
    const QString limit = QString::number(kOnCompleteRetryLimit);
    m_activity->appendThought(QStringLiteral("Running xcodebuild fix loop (up to ") + limit + QStringLiteral(" attempts)"),
                              AgentThoughtPhase::step);
    m_activity->pushThinking(QStringLiteral("Build fix loop — xcodebuild + signing retry"), AgentThinkingLineKind::action);
    m_terminalStream->activateTerminalStreaming(true);
    m_terminalStream->appendTerminalCommand(QStringLiteral("xcodebuild fix loop (up to ") + limit + QStringLiteral(" attempts)"), dir);

    // Without a foreground run a fresh token is used, one that nothing else here holds or cancels.
    const CancelToken cancel = runs().foregroundToken() ? *runs().foregroundToken() : CancelToken();
    // Captures the folder by value, because the call runs apart from this coroutine and must not
    // reach into the engine.
    auto loop = [dir](const CancelToken& token) {
        return XcodeTools::buildFixLoop(dir, kOnCompleteRetryLimit, std::nullopt, &token);
    };
    XcodeTools::BuildFixResult result;
    try {
        result = co_await runBlocking(this, std::move(loop), cancel);
    } catch (const AwaitingObjectGone&) {
        throw; // the engine is gone: nothing of it may be touched
    } catch (...) {
        // Closes the terminal stream opened above before the error travels on; otherwise the
        // terminal view would stay in its streaming state.
        m_terminalStream->endTerminalStreaming();
        throw;
    }
    // Replaces the cycle number the caller stored here with the attempts this loop used. The
    // caller counts cycles in a local variable, so its limit is not affected.
    m_state.xcodeBuildAttempt = result.attempts;

    // Looked up after the await, so the status names the job as it stands now and not as it was
    // when the build began.
    const std::optional<ParsedUserJob> liveJob = liveParsedJob(taskID);
    const std::optional<QString> projectName = liveJob ? std::optional<QString>(liveJob->workerProjectTitle())
                                                       : std::nullopt;
    const QString status = AgentWorkStatus::subStatus(QStringLiteral("build"), dir, projectName, result.attempts);
    if (taskID) {
        taskTouchLive(*taskID, status);
    } else {
        const std::optional<QString> title = runs().activeParsedJob()
            ? std::optional<QString>(onCompleteTaskTitle(*runs().activeParsedJob()))
            : std::nullopt;
        m_activity->touchLiveActivity(status, title);
    }

    if (result.success) {
        // A success clears the stored error, so a later reader does not take an old failure for a
        // current one.
        m_state.lastBuildError.reset();
    } else {
        const XcodeTools::ParsedBuildLog parsed = XcodeTools::parseBuildLog(result.output);
        // Only the first parsed error is kept. When the log yields none the field is empty, and
        // the chat line below falls back to "see log".
        m_state.lastBuildError = parsed.errors.isEmpty() ? std::nullopt : std::optional<QString>(parsed.errors.first());
        m_activity->appendThought(QStringLiteral("Build still failing after ") + QString::number(result.attempts)
                          + QStringLiteral(" attempt(s):\n") + parsed.summary(),
                                  AgentThoughtPhase::diagnosis);
        if (logToChat)
            m_activity->appendChatProgress(QStringLiteral("⚠️ Build failed — ") + m_state.lastBuildError.value_or(QStringLiteral("see log")));
    }
    m_terminalStream->endTerminalStreaming();
    co_return std::make_pair(result.success, result.output);
}
