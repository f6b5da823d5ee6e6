/*
 * Turns the loaded mission into what the user reads: bar values, log lines and chat cards. The
 * scheduler held by the coordinator is the source for all of it except the graph preview, which is
 * handed its manifest. Restoring puts a scheduler into the coordinator and then syncs. The
 * completion check syncs first, and once no job is left open it marks the mission complete and
 * releases it. After that release a sync finds no scheduler and does nothing.
 */
#include "services/engine/missions/MissionProgress.h"

#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ChatMessageFactory.h"
#include "services/engine/live/ChatRows.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/ProgressReporter.h"
#include "services/engine/missions/MissionCoordinator.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/jobs/MissionManifestStore.h"
#include "services/jobs/MissionScheduler.h"

#include <algorithm>

namespace {

// The dependent jobs the graph preview lists.
constexpr qsizetype kPreviewLines = 6;
// The bar runs from here with no job done to just under its end with all done.
constexpr double kBarStart = 0.12;
// Three of four jobs done give 0.75 * 0.86 + 0.12 = 0.765, and all done give 0.98. The full 1.0 is
// left to checkManifestMissionComplete, so a bar fed by syncs alone never looks finished.
constexpr double kBarSpan = 0.86;
constexpr double kBarCeiling = 0.99;

QString statusSign(MissionJobStatus status)
{
    switch (status) {
    case MissionJobStatus::queued:
        return QStringLiteral("○");
    case MissionJobStatus::running:
        return QStringLiteral("▶");
    case MissionJobStatus::blocked:
        return QStringLiteral("◌");
    case MissionJobStatus::done:
        return QStringLiteral("✓");
    case MissionJobStatus::failed:
        return QStringLiteral("✗");
    }
    // Reached only by a value outside the enum's cases. The switch has no default, so a compiler
    // can warn when a new status lacks a sign.
    return QString();
}

// Decides the " · DAG" suffix of the bar's detail; false for an empty job list.
bool hasDependentJob(const MissionManifest& manifest)
{
    return std::any_of(manifest.jobs.cbegin(), manifest.jobs.cend(),
                       [](const MissionJob& job) { return !job.dependsOn.isEmpty(); });
}

QString count(int value)
{
    return QString::number(value);
}

} // namespace

void MissionProgress::emitManifestDAGPreviewIfNeeded(const MissionManifest& manifest)
{
    QStringList lines;
    qsizetype dependent = 0;
    for (const MissionJob& job : manifest.jobs) {
        if (job.dependsOn.isEmpty())
            continue;
        // The count goes on after the sixth line, so the heading tells the full number: nine
        // dependent jobs give "9 dependent jobs" followed by six entries. A job c that waits for a
        // and b reads "c ← a,b".
        if (++dependent <= kPreviewLines)
            lines.append(job.id + QStringLiteral(" ← ") + job.dependsOn.join(QLatin1Char(',')));
    }
    // Leaves before anything is written, so a mission without dependencies gets no bare heading.
    if (dependent == 0)
        return;
    m_activity.appendLiveFeed(LiveActivityFeedKind::controller, QStringLiteral("Mission DAG"),
                                       QString::number(dependent) + QStringLiteral(" dependent jobs · ")
                                           + lines.join(QStringLiteral(" | ")));
    m_activity.appendHyperLog(QStringLiteral("Mission DAG:"));
    for (const QString& line : lines)
        m_activity.appendHyperLog(QStringLiteral("  ") + line);
}

void MissionProgress::syncManifestProgress()
{
    const MissionScheduler* scheduler = m_missions.manifestScheduler();
    if (!scheduler)
        return;
    // Counts and manifest come from the same scheduler. The manifest is a reference into it, so it
    // must not be used once the mission is released.
    const MissionScheduler::Progress counts = scheduler->progressSnapshot();
    const MissionManifest& manifest = scheduler->manifest();

    QStringList log;
    // The log is built anew from all jobs at each sync, in manifest order, so a changed status
    // shows in its job's own line instead of adding another.
    for (const MissionJob& job : manifest.jobs)
        log.append(statusSign(job.status) + QLatin1Char(' ') + job.id + QStringLiteral(" · ") + job.title
                   + QStringLiteral(" [") + toRaw(job.ownerRole) + QLatin1Char(']'));
    m_activity.setHyperMissionLog(log);

    // A restored mission runs nothing until the user continues it: a job its file still
    // calls running was cut off with the process that ran it. The bar's worker counts say
    // so, at every later sync too; the detail keeps the file's own counts.
    const bool awaitsContinue = m_missions.manifestAwaitsContinue();
    // Works on a copy of the current snapshot, so fields not set here, such as the model name,
    // survive the sync.
    JobProgressSnapshot progress = m_live.jobProgress();
    progress.hyperModeActive = true;
    progress.activeWorkers = awaitsContinue ? 0 : counts.running;
    progress.maxWorkers = counts.total;
    progress.queuedWorkers = awaitsContinue ? 0 : counts.queued;
    progress.completedWorkers = counts.done;
    // Keeps an empty manifest from dividing by zero; fraction, phase and detail then stay as they
    // were.
    if (counts.total > 0) {
        // The cast to double matters: with whole numbers 3 / 4 would be 0 and the bar would stand
        // at its start until the last job.
        progress.fraction = std::min(double(counts.done) / counts.total * kBarSpan + kBarStart, kBarCeiling);
        progress.phase = QStringLiteral("Mission manifest");
        // Reads, for example, "3/4 jobs · 1 running · 0 queued · DAG".
        progress.detail = count(counts.done) + QLatin1Char('/') + count(counts.total) + QStringLiteral(" jobs · ")
            + count(counts.running) + QStringLiteral(" running · ") + count(counts.queued) + QStringLiteral(" queued")
            + (hasDependentJob(manifest) ? QStringLiteral(" · DAG") : QString());
    }
    m_progress.setJobProgress(progress);
}

void MissionProgress::checkManifestMissionComplete()
{
    MissionScheduler* scheduler = m_missions.manifestScheduler();
    if (!scheduler)
        return;
    // Comes before the test for open jobs, so the bar and log follow each call even when the
    // mission goes on. It also has to precede releaseManifest, because it fetches the scheduler
    // from the coordinator.
    syncManifestProgress();
    const QList<MissionJob>& jobs = scheduler->manifest().jobs;
    int done = 0;
    int failed = 0;
    // The first queued, running or blocked job ends the check. A failed job counts as ended, so
    // failures do not hold the mission open. An empty list passes the loop as well and closes as
    // 0/0.
    for (const MissionJob& job : jobs) {
        if (job.status == MissionJobStatus::done)
            ++done;
        else if (job.status == MissionJobStatus::failed)
            ++failed;
        else
            return;
    }
    // Taken while `jobs` is still valid: it refers into the scheduler, which the release below may
    // destroy. Everything after the release uses only the three counts.
    const int total = int(jobs.size());
    // Needs the scheduler, so it has to run before the coordinator lets it go.
    scheduler->markMissionComplete();
    m_missions.releaseManifest();

    m_progress.setHyperModeActive(false);
    m_progress.apply(1.0, QStringLiteral("Complete"),
                              QStringLiteral("Mission: ") + count(done) + QStringLiteral(" done")
                                  + (failed > 0 ? QStringLiteral(", ") + count(failed) + QStringLiteral(" failed")
                                                : QString()),
                              m_live.jobProgress().modelName);
    m_rows.appendMessage(ChatMessageFactory::newChatMessage(
        ChatMessageRole::assistant,
        QStringLiteral("✅ **Mission manifest complete** — ") + count(done) + QLatin1Char('/') + count(total)
            + QStringLiteral(" jobs done")
            + (failed > 0 ? QStringLiteral(" · ") + count(failed) + QStringLiteral(" failed (saved to project memory)")
                          : QString())));
    m_activity.appendLiveFeed(LiveActivityFeedKind::success, QStringLiteral("Distributed orchestrator complete"),
                                       QStringLiteral("Mission DAG finished (") + count(done) + QLatin1Char('/')
                                           + count(total) + QStringLiteral(" jobs)"));
    m_activity.appendHyperLog(QStringLiteral("Distributed orchestrator complete (") + count(done)
                                       + QLatin1Char('/') + count(total) + QLatin1Char(')'));
}

void MissionProgress::restoreMissionState(const std::optional<QString>& projectRoot)
{
    if (!projectRoot || projectRoot->isEmpty())
        return;
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(*projectRoot);
    // A mission already loaded wins, so opening a project again cannot replace it or announce it
    // twice.
    if (m_missions.manifestScheduler() || !MissionManifestStore::hasResumableMission(root))
        return;
    // Can still come back empty after the store's yes; then nothing is loaded and the chat stays
    // silent.
    std::shared_ptr<MissionScheduler> scheduler = MissionScheduler::resume(root);
    if (!scheduler)
        return;
    const bool stepwise = scheduler->manifest().stepwiseApproval;
    m_missions.restoreManifest(scheduler);
    m_missions.setManifestStepwise(stepwise);
    // Has to follow restoreManifest: without a scheduler in the coordinator it would return at
    // once and leave the bar unchanged.
    syncManifestProgress();

    // These are the scheduler's own counts, so the message can say "1 running" while the bar shows
    // no active worker until the user continues.
    const MissionScheduler::Progress counts = scheduler->progressSnapshot();
    m_rows.appendMessage(ChatMessageFactory::newChatMessage(
        ChatMessageRole::assistant,
        QStringLiteral("🔄 **Mission restored** — ") + count(counts.done) + QLatin1Char('/') + count(counts.total)
            + QStringLiteral(" jobs done · ") + count(counts.running) + QStringLiteral(" running · ")
            + count(counts.queued) + QStringLiteral(" queued\n")
            + QStringLiteral("_Progress from `.vodozev/mission.json`. Say **continue mission** to run next jobs._")));
    StudioLog::info(QStringLiteral("Restored manifest — ") + count(counts.done) + QLatin1Char('/')
                    + count(counts.total) + QStringLiteral(" jobs at ") + root);
}
