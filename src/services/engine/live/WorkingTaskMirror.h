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
// one rebuild to the next; the engine publishes what it returns and nothing else writes
// those two lists.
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

} // namespace WorkingTaskMirror
