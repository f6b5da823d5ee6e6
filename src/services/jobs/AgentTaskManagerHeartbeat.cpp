#include "services/jobs/AgentTaskManager.h"

#include "platform/Clock.h"
#include "platform/Text.h"

#include <QPointer>
#include <chrono>

// Keeps a running row looking alive while nothing more specific is known about it, and
// ends a row's life as a running task.

namespace {

bool taskHeartbeatIsGeneric(const QString& subStatus)
{
    const QString trimmed = Text::trimmed(subStatus);
    if (trimmed.isEmpty() || trimmed.endsWith(QStringLiteral("…")))
        return true;
    for (const QString& phrase : AgentTaskManager::heartbeatPhrases()) {
        if (trimmed.contains(phrase.chopped(1)))
            return true;
    }
    return false;
}

} // namespace

const QStringList& AgentTaskManager::heartbeatPhrases()
{
    static const QStringList phrases{QStringLiteral("Planning next moves…"), QStringLiteral("Exploring codebase…"),
                                     QStringLiteral("Coordinating next step…"), QStringLiteral("Still working…")};
    return phrases;
}

void AgentTaskManager::markDone(const QUuid& taskID, bool failed)
{
    ManagedTask* row = findRow(taskID);
    if (!row)
        return;
    row->status = failed ? DerozuTaskRunStatus::failed : DerozuTaskRunStatus::done;
    row->isForeground = false;
    row->subStatus = failed ? QStringLiteral("Task failed") : QStringLiteral("Complete");
    m_heartbeats.remove(taskID);
    Q_EMIT tasksChanged();
}

void AgentTaskManager::startHeartbeat(const QUuid& taskID)
{
    m_heartbeats.remove(taskID);
    QPointer<AgentTaskManager> self(this);
    auto tick = std::make_shared<qint64>(0);
    m_heartbeats.insert(taskID, Clock::shared().repeating(std::chrono::seconds(3), this, [self, taskID, tick] {
        if (!self || *tick < 0)
            return;
        ManagedTask* row = self->findRow(taskID);
        if (!row || row->status != DerozuTaskRunStatus::running) {
            // The loop is over for good, even if the row runs again later; its handle
            // stays until the row is finished or its heartbeat restarted.
            *tick = -1;
            return;
        }
        ++*tick;
        if (!taskHeartbeatIsGeneric(row->subStatus))
            return;
        const QStringList& phrases = heartbeatPhrases();
        if (row->subStatus == phrases.first() || *tick % 2 == 0) {
            row->subStatus = phrases.at(int(*tick % phrases.size()));
            Q_EMIT self->tasksChanged();
        }
    }));
}

void AgentTaskManager::stop(const QUuid& taskID)
{
    m_heartbeats.remove(taskID);
    ManagedTask* row = findRow(taskID);
    if (!row)
        return;
    // The user's stop wins over any earlier outcome of the row.
    row->status = DerozuTaskRunStatus::cancelled;
    row->subStatus = QStringLiteral("Stopped");
    row->isForeground = false;
    Q_EMIT tasksChanged();
}

void AgentTaskManager::stopAll()
{
    m_heartbeats.clear();
    for (ManagedTask& row : m_tasks) {
        if (row.status == DerozuTaskRunStatus::running || row.status == DerozuTaskRunStatus::queued) {
            row.status = DerozuTaskRunStatus::cancelled;
            row.subStatus = QStringLiteral("Stopped");
        }
    }
    Q_EMIT tasksChanged();
}
