/*
 * Builds the working list in three passes: registry rows are refreshed, the foreground run is
 * updated or put first, and running background jobs are merged or appended. Rows are matched by
 * id, so a task already listed is updated instead of added again. The passes write to the same
 * list, so a later one overrides an earlier one. The rebuild only reads its sources and returns
 * the rows; separate functions write them to the live state.
 */
#include "services/engine/live/WorkingTaskMirror.h"

#include "models/ModelProfile.h"
#include "platform/Text.h"
#include "services/engine/live/LiveState.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/jobs/AgentWorkStatus.h"
#include "services/routing/ModelRegistry.h"

#include <QJsonObject>

namespace {

// A foreground row made before its registry row exists is titled with this much of the
// prompt.
constexpr qsizetype kMirrorPromptTitleLength = 80;

// The pointer leads into the list itself and is valid only until the list is next changed in size,
// so callers finish with it before they prepend or append.
DerozuActiveTask* mirrorRowWithID(QList<DerozuActiveTask>& rows, const QUuid& id)
{
    for (DerozuActiveTask& row : rows) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

// Step 2: every registry row read again from its entry.
void mirrorRefreshFromEntries(QList<DerozuActiveTask>& rows, const AgentTaskManager& tasks)
{
    for (DerozuActiveTask& row : rows) {
        const std::optional<AgentTaskManager::ManagedTask> entry = tasks.task(row.id);
        // A row without a registry entry keeps the values it came with.
        if (!entry)
            continue;
        row.title = entry->title;
        row.subStatus = entry->subStatus;
        row.isForeground = entry->isForeground;
        // Fills a gap only: a model name already on the row is kept.
        if (row.modelName.isEmpty())
            row.modelName = entry->modelName;
        // The status is only ever raised to running here; with another entry status the row's own
        // stays.
        if (entry->status == DerozuTaskRunStatus::running)
            row.status = DerozuTaskRunStatus::running;
    }
}

void mirrorForegroundRow(QList<DerozuActiveTask>& rows, const WorkingTaskMirror::Sources& sources)
{
    // A busy run without a task id adds no row, since there would be nothing to match it by on
    // later passes.
    if (!sources.foregroundBusy || !sources.foregroundTaskID)
        return;
    const LiveState& live = sources.live;
    if (DerozuActiveTask* row = mirrorRowWithID(rows, *sources.foregroundTaskID)) {
        // Empty live text must not blank what the registry supplied, so each field is replaced
        // only when there is something to show.
        if (!live.compactLiveStatus().isEmpty())
            row->subStatus = live.compactLiveStatus();
        if (!live.liveTaskTitle().isEmpty())
            row->title = live.liveTaskTitle();
        return;
    }
    DerozuActiveTask row;
    row.id = *sources.foregroundTaskID;
    // With no live title, a 200-character prompt gives a title of its first 80 characters.
    row.title = live.liveTaskTitle().isEmpty() ? Text::prefix(live.lastUserPrompt(), kMirrorPromptTitleLength)
                                               : live.liveTaskTitle();
    // The model name comes from the live state first, then the registry's active profile, then the
    // built-in profile when no registry is bound.
    if (!live.liveActiveModelName().isEmpty())
        row.modelName = live.liveActiveModelName();
    else if (sources.registry)
        row.modelName = sources.registry->activeProfile().name;
    else
        row.modelName = ModelProfile::composerFast().name;
    row.subStatus = live.compactLiveStatus().isEmpty() ? QStringLiteral("Planning next moves…") : live.compactLiveStatus();
    row.status = DerozuTaskRunStatus::running;
    row.isForeground = true;
    rows.prepend(row);
}

QString mirrorProfileName(const ModelRegistry* registry, const QUuid& profileID)
{
    // An empty name is the answer both without a registry and for an unknown profile, so the job's
    // row is still shown.
    if (!registry)
        return QString();
    for (const ModelProfile& profile : registry->profiles()) {
        if (profile.id == profileID)
            return profile.name;
    }
    return QString();
}

void mirrorBackgroundJobs(QList<DerozuActiveTask>& rows, const WorkingTaskMirror::Sources& sources)
{
    for (const AgentJob& job : sources.live.jobs()) {
        if (job.status != JobStatus::running || !job.isBackground)
            continue;
        const std::optional<AgentTaskManager::ManagedTask> entry = sources.tasks.taskForJobID(job.id);
        // An entry with an empty sub-status does not count as speaking, which lets the job's
        // current tool supply the text instead.
        const bool entrySpeaks = entry && !entry->subStatus.isEmpty();
        // Holds references to this iteration's job and entry, so it must not outlive the loop
        // body; the text is worked out only in the branches that need it.
        const auto toolStatus = [&] {
            return AgentWorkStatus::subStatusForTool(job.currentTool, QJsonObject(), sources.live.activeChatProjectPath(),
                                                     entry ? entry->parsedJob : std::optional<ParsedUserJob>(), 0,
                                                     std::nullopt);
        };
        if (DerozuActiveTask* row = mirrorRowWithID(rows, job.id)) {
            if (entrySpeaks) {
                row->subStatus = entry->subStatus;
                row->title = entry->title;
            } else if (!job.currentTool.isEmpty()) {
                // When neither the entry nor a current tool has anything to say, the existing row
                // keeps its text.
                row->subStatus = toolStatus();
            }
            continue;
        }
        DerozuActiveTask row;
        row.id = job.id;
        // A new row takes the entry's title even if its sub-status is empty, whereas an existing
        // row takes it only together with a sub-status.
        row.title = entry ? entry->title : job.title;
        row.modelName = mirrorProfileName(sources.registry, job.profileID);
        if (entrySpeaks)
            row.subStatus = entry->subStatus;
        else
            row.subStatus = job.currentTool.isEmpty() ? QStringLiteral("Working…") : toolStatus();
        row.status = DerozuTaskRunStatus::running;
        row.isForeground = false;
        rows.append(row);
    }
}

} // namespace

namespace WorkingTaskMirror {

Rows rebuild(const Sources& sources)
{
    Rows rows;
    rows.workerTab = sources.tasks.workerTabTasks();
    rows.working = sources.tasks.workingTasks();
    // Must come before the foreground pass: with registry title "Fix" and live title "Fix parser"
    // the row ends as "Fix parser", and the reverse order would bring "Fix" back.
    mirrorRefreshFromEntries(rows.working, sources.tasks);
    mirrorForegroundRow(rows.working, sources);
    mirrorBackgroundJobs(rows.working, sources);
    return rows;
}

} // namespace WorkingTaskMirror

void WorkingTaskMirror::publish(LiveState& live, const Rows& rows)
{
    live.setWorkerTabTasks(rows.workerTab);
    live.setWorkingTasks(rows.working);
}

void WorkingTaskMirror::clearAll(LiveState& live)
{
    live.setWorkingTasks({});
    live.setWorkerTabTasks({});
}

void WorkingTaskMirror::clearWorking(LiveState& live)
{
    live.setWorkingTasks({});
}
