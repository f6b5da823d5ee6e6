#pragma once

#include "models/DerozuActiveTask.h"

#include <QList>
#include <QUuid>
#include <optional>

class AgentTaskManager;
class LiveState;
class ModelRegistry;

// The working-task rows the window shows, rebuilt whole from the task registry, the
// foreground run's live state and the running background jobs. It keeps nothing from
// one rebuild to the next. The two published lists are written here and nowhere else:
// a rebuild's rows, or emptied when work stops.
namespace WorkingTaskMirror {

// What the rebuild reads beside the registry and the published live state.
struct Sources {
    const AgentTaskManager& tasks;
    const LiveState& live;
    bool foregroundBusy = false;
    std::optional<QUuid> foregroundTaskID;
    const ModelRegistry* registry = nullptr; // none bound
};

struct Rows {
    QList<DerozuActiveTask> workerTab;
    QList<DerozuActiveTask> working;
};

Rows rebuild(const Sources& sources);

// Publishes a rebuild's rows: the worker tab's first, then the working list.
void publish(LiveState& live, const Rows& rows);
// Stop: the working list, then the worker tab, emptied.
void clearAll(LiveState& live);
// The last task stopped: the working list emptied; the worker tab keeps its rows.
void clearWorking(LiveState& live);

} // namespace WorkingTaskMirror
