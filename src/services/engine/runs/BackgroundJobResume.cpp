// Jobs left queued or running with nothing of this process working on them (after a
// restart, or brought in by the cloud sync) get a task row and go back to the queue,
// which then runs them from their prompt through the concurrent pipeline.

#include "services/engine/runs/BackgroundJobs.h"

#include "services/engine/runs/RunParts.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/missions/MissionCoordinator.h"
#include "services/engine/live/RunStatusLine.h"
#include "services/engine/sessions/ChatSessionController.h"

#include "services/foundation/StudioLog.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/tools/XcodeProjectNames.h"

#include <algorithm>

void BackgroundJobs::resumeInterruptedJobsIfNeeded(const std::optional<QString>& workspaceProjectPath)
{
    const QList<AgentJob>& jobs = m_parts.live.jobs();
    if (std::none_of(jobs.cbegin(), jobs.cend(), [](const AgentJob& job) { return job.isActive(); }))
        return;
    std::optional<QString> root = workspaceProjectPath;
    if (!root)
        root = m_parts.sessions.projectLock().chatProjectRoot(std::nullopt);
    if (!root)
        root = ToolExecutor::defaultProjectsRoot();
    resumeInterruptedJobs(m_parts.sessions.projectLock().chatProjectContextBlock(), root);
}

void BackgroundJobs::resumeInterruptedJobs(const QString& context, const std::optional<QString>& projectRoot)
{
    // A job whose runner still works in this process is not interrupted: queueing it
    // again would start it a second time beside itself.
    QList<AgentJob> offered = m_parts.live.jobs();
    offered.removeIf([this](const AgentJob& job) { return m_tokens.contains(job.id); });
    const QList<AgentJob> resumed = m_parts.taskManager.ingestInterruptedJobs(offered);
    if (resumed.isEmpty())
        return;

    QList<AgentJob> jobs = m_parts.live.jobs();
    for (const AgentJob& job : resumed) {
        if (!job.isActive())
            continue;
        const auto record = std::find_if(jobs.begin(), jobs.end(), [&job](const AgentJob& j) { return j.id == job.id; });
        if (record != jobs.end())
            record->status = JobStatus::queued;
    }
    setJobs(jobs);
    m_parts.runStatusLine.setRunning(true);
    m_parts.missions.setQueueDrainContext(context, projectRoot);
    processQueue(context, projectRoot, false);
    m_parts.runStatusLine.post(StatusSource::backgroundJobs, QStringLiteral("Resumed ") + QString::number(resumed.size())
                                                                 + QStringLiteral(" interrupted task(s)"), StatusKind::progress);
    StudioLog::info(QStringLiteral("Resumed ") + QString::number(resumed.size())
                    + QStringLiteral(" interrupted agent tasks"));
}
