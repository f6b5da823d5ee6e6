// How a background job ends: its worker bookkeeping, a partial success, the run
// statistics, its final record, the announcement, the queue refilled and the hand-off of
// a mission job to its mission.

#include "services/engine/runs/BackgroundJobs.h"

#include "services/engine/runs/RunParts.h"
#include "services/engine/runs/RunBuildState.h"
#include "services/engine/runs/RunFlows.h"
#include "services/engine/runs/RunWatchdogs.h"
#include "services/engine/runs/WorkerMissionEnd.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ChatRows.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/missions/MissionCoordinator.h"
#include "services/engine/live/RunStatusLine.h"

#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/LocalBuildSupport.h"
#include "services/engine/missions/MissionProgress.h"
#include "services/engine/live/ChatMessageFactory.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectBuildStatus.h"

#include <algorithm>

namespace {

// The terminal log keeps this much of a result card's body.
constexpr qsizetype kJobLogBodyCharacters = 500;

const QString kJobPartialSuccessPrefix =
    QStringLiteral("⚠️ **Partial success** — build succeeded; AI polish skipped (Ollama busy).\n\n");
const QString kJobCardRule = QStringLiteral("\n─────────────────\n");

} // namespace

void BackgroundJobs::finishJob(const QUuid& id, const QString& result, bool failed)
{
    const QList<AgentJob>& current = m_parts.live.jobs();
    const auto found
        = std::find_if(current.cbegin(), current.cend(), [&id](const AgentJob& job) { return job.id == id; });
    const std::optional<qsizetype> index
        = found == current.cend() ? std::nullopt : std::optional<qsizetype>(found - current.cbegin());
    // A job that Stop, a watchdog or its own run already ended keeps that ending: no second
    // card, army mark or refill when its task's late result comes in.
    if (index && !found->isActive())
        return;

    if (m_parts.missions.hyperMission() && m_parts.missions.hyperWorkerJobMap().contains(id)) {
        const qint64 worker = m_parts.missions.hyperWorkerJobMap().value(id);
        m_parts.activity.appendHyperLog((failed ? QStringLiteral("Failed W") : QStringLiteral("Done W"))
                                           + QString::number(worker + 1));
        m_parts.missions.setWorkerNodeStatus(worker, failed ? QStringLiteral("failed") : QStringLiteral("done"));
        if (m_parts.missions.armyMission())
            m_siblings.missionEnd.markArmyWorkerComplete(worker);
    }
    if (!index)
        return;

    QString text = result;
    const std::optional<QString> polishRoot = m_parts.missions.hyperProjectRoot()
        ? m_parts.missions.hyperProjectRoot()
        : (m_parts.missions.queueDrainContext() ? m_parts.missions.queueDrainContext()->second : std::nullopt);
    if (failed && polishRoot && m_parts.agentLoop.buildSupport().isOptionalPolishWorker(id)
        && ProjectBuildStatus::findBuiltApp(WorkspaceBoundaryGuard::normalizeWorkspacePath(*polishRoot))) {
        text = kJobPartialSuccessPrefix + text;
        failed = false;
    }
    const AgentSessionStats& stats = m_siblings.build.stats();
    if (stats.filesRead + stats.filesEdited + stats.filesWritten > 0 || stats.searches > 0 || stats.terminalRuns > 0) {
        text = stats.summaryLine() + QStringLiteral("\n\n") + text;
        m_parts.activity.appendLog(QStringLiteral("📊 ") + stats.summaryLine());
    }

    QList<AgentJob> jobs = m_parts.live.jobs();
    AgentJob& record = jobs[*index];
    record.status = failed ? JobStatus::failed : JobStatus::done;
    record.result = text;
    record.finishedAt = Clock::shared().now();
    const AgentJob ended = record;
    setJobs(jobs);

    // Ended from outside (the stall check) while its task still runs: its model call and
    // child stop too.
    if (const std::shared_ptr<CancelToken> token = m_tokens.take(id))
        token->cancel();

    m_parts.activity.syncWorkingTasks();
    announceJobComplete(ended, text, failed);
    if (const auto drain = m_parts.missions.queueDrainContext()) {
        const MissionCoordinator::QueueDrainContext refill = *drain;
        m_siblings.watchdogs.failStuckBackgroundJobs();
        processQueue(refill.first, refill.second, true);
    }

    // The refill may have changed the drain context: the mission's folder is read after it.
    const std::optional<QString> drainRoot =
        m_parts.missions.queueDrainContext() ? m_parts.missions.queueDrainContext()->second : std::nullopt;
    const std::optional<QString> manifestRoot = drainRoot ? drainRoot : m_parts.missions.hyperProjectRoot();
    if (manifestRoot && m_parts.missions.isManifestAgentJob(id))
        m_siblings.flows.startTask(RunTaskKind::followUp, std::nullopt, std::make_shared<CancelToken>(),
                      m_siblings.missionEnd.handleManifestJobFinished(id, failed, text, *manifestRoot));
    // A loaded mission closes once its last job has ended, whoever ended it.
    if (m_parts.missions.manifestScheduler())
        m_parts.missionProgress.checkManifestMissionComplete();
}

void BackgroundJobs::announceJobComplete(const AgentJob& job, const QString& result, bool failed)
{
    const QString header
        = (failed ? QStringLiteral("❌ BACKGROUND JOB FAILED: ") : QStringLiteral("✅ BACKGROUND JOB COMPLETE: "))
        + job.title;
    const QString body = !result.isEmpty() ? result
        : failed                           ? QStringLiteral("See terminal log.")
                                           : QStringLiteral("Finished with no text output.");
    ChatMessage card = ChatMessageFactory::newChatMessage(ChatMessageRole::jobComplete, header + kJobCardRule + body);
    card.jobID = job.id;
    m_parts.chatRows.appendMessage(card);

    m_parts.activity.logActivity(
        failed ? QStringLiteral("xmark.circle.fill") : QStringLiteral("checkmark.seal.fill"),
        failed ? QStringLiteral("Job failed") : QStringLiteral("Job done"), job.title);
    m_siblings.flows.notifyCompleteIfNeeded(job.title);
    m_parts.runStatusLine.post(StatusSource::backgroundJobs,
                               failed ? QStringLiteral("❌ Job failed: ") + job.title
                                      : QStringLiteral("✅ Job done: ") + job.title + QStringLiteral(" — ↩ for next task"),
                               failed ? StatusKind::failed : StatusKind::done);
    m_parts.activity.appendLog(header + QLatin1Char('\n') + Text::prefix(body, kJobLogBodyCharacters));
}
