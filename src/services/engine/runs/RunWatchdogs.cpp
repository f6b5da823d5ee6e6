// The watchdogs that keep the chat and the worker slots from staying taken by work that
// never ends, and the small clean-ups a new request runs first. Every limit reads the
// shared clock and fires only when an age is strictly greater than it.

#include "services/engine/runs/RunWatchdogs.h"

#include "services/engine/runs/RunParts.h"
#include "services/engine/runs/BackgroundJobs.h"
#include "services/engine/runs/ForegroundRunner.h"
#include "services/engine/runs/RunFlows.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/ProgressReporter.h"
#include "services/engine/live/RunStatusLine.h"
#include "services/engine/sessions/ChatSessionController.h"

#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/PathText.h"
#include "services/ai/AIEndpoints.h"
#include "services/ai/AgentStepTimeout.h"
#include "services/ai/FrontierModelStore.h"
#include "services/chat/ChatSessionStore.h"
#include "services/engine/loop/RunLimits.h"
#include "services/engine/runs/WorkableProjectPath.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/understanding/LocalIntentRouter.h"

#include <functional>
#include <QFileInfo>
#include <algorithm>

namespace {

bool watchdogAnyJobActive(const QList<AgentJob>& jobs)
{
    return std::any_of(jobs.cbegin(), jobs.cend(), std::mem_fn(&AgentJob::isActive));
}

// Walks from the newest message back, so the latest user text wins; a chat without one gives an
// empty string.
QString watchdogLastUserText(const QList<ChatMessage>& messages)
{
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        if (it->role == ChatMessageRole::user)
            return it->text;
    }
    return QString();
}

// Seconds from `start` to `now`, at millisecond precision.
double watchdogAgeSeconds(const QDateTime& start, const QDateTime& now)
{
    // 90,500 ms give 90.5. A start later than `now` gives a negative age, which exceeds no
    // positive limit.
    return double(start.msecsTo(now)) / 1000.0;
}

// Ollama on the local network is the usual culprit of a hung step.
const QString kWatchdogWorkerTimeoutResult =
    QStringLiteral("Worker timed out — Ollama may be stuck. Retry after: sudo systemctl restart ollama");

} // namespace

// Works in three steps: it frees a foreground run past its limit, then clears a running state that
// nothing backs any more, then resets a leftover bar. The first step returns early, so its message
// is not replaced by the plain one of the second.
void RunWatchdogs::releaseStaleAgentRunIfNeeded()
{
    // Read once, before anything is abandoned, and used by both steps below: background work must
    // keep the status running even when the foreground is freed.
    const bool workActive = m_siblings.background.hasTokens() || watchdogAnyJobActive(m_parts.live.jobs());

    // A busy foreground without a start time has no age and is left alone.
    if (m_siblings.foreground.busy() && m_siblings.foreground.startedAt()) {
        // A healthy local run may take up to its step time-out per step, so the limit
        // follows it instead of a fixed minute.
        const double limit = RunLimits::staleRunLimitSeconds(stepTimeoutSeconds(m_siblings.flows.lastRunMode()));
        if (watchdogAgeSeconds(*m_siblings.foreground.startedAt(), Clock::shared().now()) > limit) {
            m_parts.activity.appendLog(QStringLiteral("⏱ Clearing stale foreground run (>%1s) — chat unlocked").arg(qint64(limit)));
            m_siblings.foreground.abandon();
            // Unlike clearStuckForegroundRunIfNeeded, this path closes the row itself, and does so
            // before the task count is asked for the running state.
            m_siblings.foreground.closeTaskRow();
            m_parts.runStatusLine.setRunning(workActive || m_parts.taskManager.runningCount() > 0);
            m_parts.progress.setJobProgress(m_siblings.flows.idleProgressSnapshot());
            m_parts.runStatusLine.post(StatusSource::run, QStringLiteral("Ready — press ↩ to send (prior run timed out)"), StatusKind::waiting);
            return;
        }
    }

    // All four sources must be silent: foreground, background tokens, jobs and tasks. One that
    // still works keeps the running state on.
    if (m_parts.live.isRunning() && !m_siblings.foreground.busy() && !workActive && m_parts.taskManager.runningCount() < 1) {
        m_parts.runStatusLine.setRunning(false);
        m_parts.progress.setJobProgress(m_siblings.flows.idleProgressSnapshot());
        m_parts.runStatusLine.post(StatusSource::run, QStringLiteral("Ready — press ↩ to send"), StatusKind::waiting);
    }

    // A bar left half full by work that is gone.
    const JobProgressSnapshot& progress = m_parts.live.jobProgress();
    // Both ends are excluded, so an empty bar and a finished one stay as they are. The running
    // state is read after the step above, which may just have cleared it.
    if (progress.fraction > 0 && progress.fraction < 1 && !progress.phase.isEmpty() && !m_siblings.foreground.busy()
        && !m_parts.live.isRunning())
        m_parts.progress.setJobProgress(m_siblings.flows.idleProgressSnapshot());
}

// Frees only the foreground; workers that are still within their limits carry on.
void RunWatchdogs::clearStuckForegroundRunIfNeeded()
{
    // Runs first because it may itself stop the foreground at its own time limit; the test that
    // follows then sees whether a run is still there to clear.
    failStuckBackgroundJobs();
    if (!m_siblings.foreground.busy() || !m_siblings.foreground.startedAt())
        return;
    const double limit = RunLimits::staleRunLimitSeconds(stepTimeoutSeconds(m_siblings.flows.lastRunMode()));
    if (watchdogAgeSeconds(*m_siblings.foreground.startedAt(), Clock::shared().now()) <= limit)
        return;
    m_parts.activity.appendLog(QStringLiteral("⏱ Clearing stuck foreground run (model timeout) — chat send unlocked"));
    // The task row stays: the run's own clean-up finishes it when the cancelled task ends.
    m_siblings.foreground.abandon();
    // Tokens and jobs alone decide here; the task row kept above plays no part.
    m_parts.runStatusLine.setRunning(m_siblings.background.hasTokens() || watchdogAnyJobActive(m_parts.live.jobs()));
    m_parts.runStatusLine.post(StatusSource::run, QStringLiteral("Ready — press ↩ to send"), StatusKind::waiting);
    m_parts.runStatusLine.update();
}

// Checks the foreground's time limit, then a stall at planning, then each background worker.
// Either foreground case stops all work and returns, so the workers are looked at only when
// neither applied. syncWorkerProgress calls this before it counts, so it runs often and must do
// nothing while all ages are within limits.
void RunWatchdogs::failStuckBackgroundJobs()
{
    // One reading of the clock serves all ages, so every job in this pass is measured against the
    // same moment.
    const QDateTime now = Clock::shared().now();
    const double foregroundLimit = RunLimits::foregroundTimeoutSeconds(FrontierModelStore::isActive());

    if (m_siblings.foreground.busy() && m_siblings.foreground.startedAt()) {
        const double age = watchdogAgeSeconds(*m_siblings.foreground.startedAt(), now);
        if (age > foregroundLimit) {
            // Whole minutes, rounded down: a limit of 1,000 seconds is reported as 16.
            const QString minutes = QString::number(qint64(foregroundLimit / 60));
            m_parts.activity.appendLog(QStringLiteral("⏱ Foreground task timed out after ") + minutes + QStringLiteral(" min — stopping"));
            m_siblings.flows.stop();
            // Asked again: the stop may have changed nothing here, but the hint should
            // match the provider the user will retry with.
            const QString hint = FrontierModelStore::isActive()
                ? QStringLiteral("Model is slow — press Stop, then retry or check Settings → Models.")
                : QStringLiteral("Local build hit the time limit — press Stop and retry, or raise "
                                 "duzive.local.stepTimeoutSec.");
            m_parts.sessions.appendAppMessage(
                QStringLiteral("⏱ Task timed out after ") + minutes + QStringLiteral(" minutes. ") + hint
                    + QStringLiteral(" If Ollama on ") + AIClient::lanHostAddress()
                    + QStringLiteral(" is stuck: sudo systemctl restart ollama"));
            return;
        }

        const JobProgressSnapshot& progress = m_parts.live.jobProgress();
        // All conditions must hold: the run is old enough, the bar has hardly moved, it is in
        // hyper mode or names planning, and the prompt suits a template. Once a worker of a
        // mission counts, syncWorkerProgress puts the bar at 0.12 or more, so the 0.1 bound leaves
        // such a mission alone.
        if (age > RunLimits::kPlanningStallSeconds && progress.fraction <= 0.1
            && (progress.hyperModeActive || progress.phase.contains(QLatin1String("planning"), Qt::CaseInsensitive))
            && LocalIntentRouter::prefersTemplateFirstScaffold(m_parts.live.lastUserPrompt().toLower())) {
            // Copied before the stop, because `progress` refers to the live state, which the stop
            // may rewrite, and the name is needed for the last bar.
            const QString model = progress.modelName;
            m_parts.activity.appendLog(QStringLiteral("⏱ Stalled 3 min at planning — template scaffold should run; stopping Ruvev Odiz wait"));
            m_siblings.flows.stop();
            m_parts.sessions.appendAppMessage(
                QStringLiteral("⏱ **Stuck at planning for 3+ minutes** — stopped waiting on GPU queue.\n\n"
                               "Your task looks like a **known template** (browser, calculator, etc.). Press ↩ and "
                               "send again — 3.9.145+ scaffolds with xcodebuild immediately (no Ruvev Odiz "
                               "preflight).\n\nOr click **Stop** and retry: `build me a professional web browser`"));
            // Set after the stop so that it is the last word on the bar. At 1.0 it lies outside
            // the range that releaseStaleAgentRunIfNeeded treats as left half full.
            m_parts.progress.apply(1.0, QStringLiteral("Stalled"), QStringLiteral("Retry — template scaffold path"), model);
            return;
        }
    }

    const double stepTimeout = stepTimeoutSeconds(m_siblings.flows.lastRunMode());
    // The IDs are gathered first and the jobs failed afterwards, since finishing a job while
    // walking the live list could change it under the loop.
    QList<QUuid> stuck;
    for (const AgentJob& job : std::as_const(m_parts.live.jobs())) {
        // Only running jobs age; a queued one may wait as long as it must for its slot.
        if (!job.isBackground || job.status != JobStatus::running)
            continue;
        // A running job without a start time is measured from its creation, so it cannot escape
        // the limit.
        const QDateTime start = job.startedAt ? *job.startedAt : job.createdAt;
        // The limit depends on the job's own step count as well as the step time-out, so one job
        // may be stuck at an age that is fine for another.
        if (watchdogAgeSeconds(start, now) > RunLimits::backgroundWorkerLimitSeconds(job.maxSteps, stepTimeout))
            stuck.append(job.id);
    }
    for (const QUuid& id : std::as_const(stuck)) {
        // Finishing a job runs this check again, which may already have failed a later
        // one of the list: each job is failed once.
        const auto job = std::find_if(m_parts.live.jobs().cbegin(), m_parts.live.jobs().cend(),
                                      [&id](const AgentJob& j) { return j.id == id; });
        if (job == m_parts.live.jobs().cend() || job->status != JobStatus::running)
            continue;
        // `job` points into the live list, which this call may change, so it is not read
        // afterwards; `id` comes from the local list and stays valid.
        m_siblings.background.finishJob(id, kWatchdogWorkerTimeoutResult, true);
        m_parts.activity.appendHyperLog(QStringLiteral("⏱ Worker timed out — slot freed"), true);
    }
}

// Keeps, replaces or drops the chat's project lock. A workable open project is taken first, a
// missing folder is dropped, a lockable one is kept, and what remains is dropped with an optional
// notice.
void RunWatchdogs::recoverInvalidActiveProjectIfNeeded(bool announce)
{
    const std::optional<QString> lock = m_parts.live.activeChatProjectPath();
    if (!lock || lock->isEmpty())
        return;
    const QString context = watchdogLastUserText(m_parts.live.messages());
    // The result may differ from the lock, as the last user text helps to resolve it; it replaces
    // the lock only if it is also an open scaffold project.
    if (const std::optional<QString> workable = WorkableProjectPath::resolveWorkableChatProjectPath(lock, context);
        workable && LocalIntentRouter::isOpenScaffoldProject(*workable)) {
        m_parts.sessions.projectLock().syncActiveProjectPath(workable);
        return;
    }
    const QString normalized = WorkspaceBoundaryGuard::normalizeWorkspacePath(*lock);
    // A folder that is gone is unlocked silently, even when `announce` is true.
    if (!QFileInfo::exists(normalized)) {
        m_parts.sessions.projectLock().syncActiveProjectPath(std::nullopt);
        return;
    }
    // The folder failed the stricter test above but can still be locked, so the lock stays
    // untouched.
    if (LocalIntentRouter::isLockableProjectFolder(normalized))
        return;
    const QString name = PathText::lastComponent(normalized);
    // The lock goes whether or not it is announced; `announce` decides only about the message.
    m_parts.sessions.projectLock().syncActiveProjectPath(std::nullopt);
    if (announce)
        m_parts.sessions.appendAppFailure(
            QStringLiteral("⚠️ **") + name
                + QStringLiteral("** isn't a valid project yet (no `.xcodeproj` found).\n\nSay **create ")
                + name + QStringLiteral("** to scaffold it, or pick another project from Repositories."));
}

// Cancelling is the rule. The one exception needs both a prompt for a calculator build with
// research first and a background job that is still active.
void RunWatchdogs::cancelStaleBackgroundJobsForNewPrompt(const QString& prompt)
{
    const QString lower = prompt.toLower();
    // A calculator build that researches first runs its work in the background; the
    // user's follow-up must not cancel it.
    const bool calculatorResearchBuild = LocalIntentRouter::prefersResearchFirstAIBuild(lower)
        && (LocalIntentRouter::looksLikeBusinessCalculatorScaffold(lower)
            || ProjectNameSanitizer::calculatorFolderName(lower).has_value());
    if (calculatorResearchBuild) {
        // Jobs outside the background do not count here, so they cannot hold the cancelling back.
        const bool backgroundActive = std::any_of(m_parts.live.jobs().cbegin(), m_parts.live.jobs().cend(), [](const AgentJob& job) {
            return job.isBackground && job.isActive();
        });
        if (backgroundActive)
            return;
    }
    m_siblings.flows.cancelAllBackgroundWork();
}

// Stops leftover work in a chat that is only small talk, judged by the last user message or the
// session's title; either is enough.
void RunWatchdogs::clearStaleAgentWorkIfCasualSession()
{
    // Nothing to clear first: reading the chat for small talk costs far more, and a chat
    // is opened (at launch too) mostly with nothing running.
    if (!m_siblings.foreground.busy() && !m_parts.live.isRunning() && m_parts.taskManager.runningCount() < 1
        && !watchdogAnyJobActive(m_parts.live.jobs()))
        return;
    const QString last = watchdogLastUserText(m_parts.live.messages());
    bool casualSession = false;
    if (m_parts.live.currentSessionID()) {
        // Looks up the title of the current session. With no current session or no record of it
        // the flag stays false, and the last message alone decides.
        for (const ChatSessionRecord& record : m_parts.sessions.sessionStore().index()) {
            if (record.id == *m_parts.live.currentSessionID()) {
                casualSession = LocalIntentRouter::isInstantChatOnlyPublic(record.title);
                break;
            }
        }
    }
    if (!LocalIntentRouter::isInstantChatOnlyPublic(last) && !casualSession)
        return;
    // This ends background jobs as well as the foreground, which is why a chat that fails both
    // small-talk tests returns before it.
    m_siblings.flows.stop();
    m_parts.runStatusLine.update();
}
