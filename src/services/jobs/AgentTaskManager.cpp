/*
 * Keeps the list of task rows, newest first, that views read as copies or as short display rows.
 * Rows enter through registerTask(), which also caps the list and starts the heartbeat, and jobs
 * left over from earlier take the same path through ingestInterruptedJobs(). Later updates look a
 * row up by id, change it in place and then emit tasksChanged(), so listeners see the finished
 * change; an unknown id is ignored.
 */
#include "services/jobs/AgentTaskManager.h"

#include "platform/Clock.h"
#include "platform/Text.h"

#include <algorithm>

AgentTaskManager::AgentTaskManager(QObject* parent) : QObject(parent) {}

void AgentTaskManager::setTasks(QList<ManagedTask> tasks)
{
    // Taken as given: the cap on rows is not applied here.
    m_tasks = std::move(tasks);
    Q_EMIT tasksChanged();
}

namespace {

// Hands back a copy, so changing the result does not touch the registry. When several rows match,
// the one nearest the front wins, which is the latest registered.
template<typename Matches>
std::optional<AgentTaskManager::ManagedTask> firstTaskWhere(const QList<AgentTaskManager::ManagedTask>& tasks,
                                                            Matches matches)
{
    for (const AgentTaskManager::ManagedTask& task : tasks) {
        if (matches(task))
            return task;
    }
    return std::nullopt;
}

} // namespace

std::optional<AgentTaskManager::ManagedTask> AgentTaskManager::task(const QUuid& id) const
{
    return firstTaskWhere(m_tasks, [&id](const ManagedTask& task) { return task.id == id; });
}

std::optional<AgentTaskManager::ManagedTask> AgentTaskManager::taskForMessageID(const QUuid& messageID) const
{
    // A row without a message holds an empty optional, which equals no id, so it is never matched
    // here.
    return firstTaskWhere(m_tasks, [&messageID](const ManagedTask& task) { return task.messageID == messageID; });
}

std::optional<AgentTaskManager::ManagedTask> AgentTaskManager::taskForJobID(const QUuid& jobID) const
{
    return firstTaskWhere(m_tasks, [&jobID](const ManagedTask& task) { return task.jobID == jobID; });
}

int AgentTaskManager::runningCount() const
{
    return int(std::count_if(m_tasks.cbegin(), m_tasks.cend(), [](const ManagedTask& task) {
        return task.status == DerozuTaskRunStatus::running;
    }));
}

// The pointer goes into m_tasks and holds only until the list changes. Callers finish with it
// before emitting tasksChanged(), as a listener may add or replace rows.
AgentTaskManager::ManagedTask* AgentTaskManager::findRow(const QUuid& id)
{
    for (ManagedTask& task : m_tasks) {
        if (task.id == id)
            return &task;
    }
    return nullptr;
}

std::set<ParsedUserJob::OnCompleteAction> AgentTaskManager::fulfilledActions(const QUuid& taskID) const
{
    if (const auto row = task(taskID))
        return row->fulfilledOnComplete;
    return {};
}

void AgentTaskManager::markFulfilled(const QUuid& taskID, ParsedUserJob::OnCompleteAction action)
{
    // The set absorbs a repeated action, and no signal is sent for this record.
    if (ManagedTask* row = findRow(taskID))
        row->fulfilledOnComplete.insert(action);
}

void AgentTaskManager::appendThinkingLine(const QUuid& taskID, const QString& text,
                                          AgentThinkingLineKind kind)
{
    ManagedTask* row = findRow(taskID);
    if (!row)
        return;
    // A row shows the same short window of lines as the engine's own block.
    constexpr qsizetype kRowThinkingLines = 24;
    // The line is stored untrimmed, and blank ones are kept too; only the sub-status below needs
    // real text.
    row->thinkingLines.append({QUuid::createUuid(), kind, text, Clock::shared().now()});
    // Drops from the front, where the oldest lines are: with 25 lines, one goes.
    if (row->thinkingLines.size() > kRowThinkingLines)
        row->thinkingLines.remove(0, row->thinkingLines.size() - kRowThinkingLines);
    const QString trimmed = Text::trimmed(text);
    if ((kind == AgentThinkingLineKind::action || kind == AgentThinkingLineKind::planning)
        && !trimmed.isEmpty())
        row->subStatus = trimmed;
    Q_EMIT tasksChanged();
}

void AgentTaskManager::updateSubStatus(const QUuid& taskID, const QString& text,
                                       const std::optional<QString>& title,
                                       const std::optional<QString>& modelName)
{
    ManagedTask* row = findRow(taskID);
    const QString trimmed = Text::trimmed(text);
    // A blank status carries no news, so it renames nothing either.
    if (!row || trimmed.isEmpty())
        return;
    row->subStatus = trimmed;
    if (title && !title->isEmpty())
        row->title = *title;
    if (modelName && !modelName->isEmpty())
        row->modelName = *modelName;
    // One signal covers the sub-status, title and model name together.
    Q_EMIT tasksChanged();
}

namespace {

bool managedTaskIsLive(const AgentTaskManager::ManagedTask& task)
{
    return task.status == DerozuTaskRunStatus::running || task.status == DerozuTaskRunStatus::queued;
}

DerozuActiveTask managedTaskRow(const AgentTaskManager::ManagedTask& task)
{
    // Filled by position, so the order here must match the fields of DerozuActiveTask.
    return {task.id, task.title, task.modelName, task.subStatus, task.status, task.isForeground};
}

} // namespace

void AgentTaskManager::registerTask(ManagedTask task)
{
    // The id is copied first because the task is moved into the list on the next line, and the
    // heartbeat needs it afterwards.
    const QUuid id = task.id;
    m_tasks.prepend(std::move(task));
    // New rows go in front, so shrinking the list drops the oldest: a 49th row pushes out the last
    // one, whatever its status.
    if (m_tasks.size() > kMaxTasks)
        m_tasks.resize(kMaxTasks);
    Q_EMIT tasksChanged();
    startHeartbeat(id);
}

QList<AgentJob> AgentTaskManager::ingestInterruptedJobs(const QList<AgentJob>& jobs)
{
    QList<AgentJob> ingested;
    for (const AgentJob& job : jobs) {
        // Each row is registered before the next job is looked at, so a job listed twice finds its
        // own row the second time and is skipped.
        if (!job.isActive() || taskForJobID(job.id))
            continue;
        ManagedTask row;
        // The row takes the job's id as its own, which lets markQueued(job.id) below find it.
        row.id = job.id;
        row.jobID = job.id;
        row.title = job.title;
        // Starting from one of the heartbeat's own phrases marks the text as generic, so the
        // heartbeat is free to replace it.
        row.subStatus = heartbeatPhrases().first();
        row.status = DerozuTaskRunStatus::running;
        row.isForeground = !job.isBackground;
        row.thinkingStartedAt = Clock::shared().now();
        row.thinkingExpanded = true;
        row.prompt = job.prompt;
        row.profileID = job.profileID;
        row.mode = job.mode;
        registerTask(std::move(row));
        // The row is registered as running and turned to queued afterwards, since markQueued()
        // needs it in the list.
        if (job.status == JobStatus::queued)
            markQueued(job.id);
        ingested.append(job);
    }
    return ingested;
}

void AgentTaskManager::appendThought(const QUuid& taskID, const QString& text, AgentThoughtPhase phase,
                                     std::optional<int> step, std::optional<int> stepTotal)
{
    ManagedTask* row = findRow(taskID);
    const QString trimmed = Text::trimmed(text);
    // Unlike a thinking line, a blank thought is not logged at all.
    if (!row || trimmed.isEmpty())
        return;
    constexpr qsizetype kRowThoughts = 200;
    row->thoughtLog.append({QUuid::createUuid(), phase, trimmed, Clock::shared().now(), step, stepTotal});
    if (row->thoughtLog.size() > kRowThoughts)
        row->thoughtLog.remove(0, row->thoughtLog.size() - kRowThoughts);
    Q_EMIT tasksChanged();
}

void AgentTaskManager::markRunning(const QUuid& taskID)
{
    ManagedTask* row = findRow(taskID);
    if (!row)
        return;
    row->status = DerozuTaskRunStatus::running;
    // A task that is queued and then resumed keeps its first start time, so time shown from it
    // covers the wait as well.
    if (!row->thinkingStartedAt)
        row->thinkingStartedAt = Clock::shared().now();
    Q_EMIT tasksChanged();
    startHeartbeat(taskID);
}

void AgentTaskManager::markQueued(const QUuid& taskID)
{
    ManagedTask* row = findRow(taskID);
    if (!row)
        return;
    row->status = DerozuTaskRunStatus::queued;
    row->subStatus = QStringLiteral("Queued…");
    Q_EMIT tasksChanged();
}

QList<DerozuActiveTask> AgentTaskManager::workingTasks() const
{
    QList<DerozuActiveTask> rows;
    for (const ManagedTask& task : m_tasks) {
        // A finished row stays in the strip for as long as it keeps its foreground mark.
        if (managedTaskIsLive(task) || task.isForeground)
            rows.append(managedTaskRow(task));
    }
    return rows;
}

QList<DerozuActiveTask> AgentTaskManager::workerTabTasks() const
{
    QList<DerozuActiveTask> rows;
    for (const ManagedTask& task : m_tasks) {
        if (managedTaskIsLive(task))
            rows.append(managedTaskRow(task));
    }
    // Second pass, filling what room is left: with 20 live rows and 10 finished ones, the 4
    // finished rows nearest the front are added.
    for (const ManagedTask& task : m_tasks) {
        if (rows.size() >= kWorkerTabRows)
            break;
        if (!managedTaskIsLive(task))
            rows.append(managedTaskRow(task));
    }
    // Needed when live rows alone exceed the limit, because the first pass does not count: 30 live
    // rows are cut to the first 24.
    if (rows.size() > kWorkerTabRows)
        rows.resize(kWorkerTabRows);
    return rows;
}
