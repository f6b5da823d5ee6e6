#include "views/chat/ChatLiveRunInputs.h"

#include "services/engine/AgentEngine.h"
#include "services/jobs/UserTaskQueue.h"
#include "views/agent/LiveAgentActivityViewModel.h"

namespace ChatLiveRunInputs {

bool isShown(const AgentEngine& engine)
{
    return engine.live().isRunning() || !engine.live().thinkingLines().isEmpty() || !engine.live().traceEvents().isEmpty();
}

bool runningFlag(const AgentEngine& engine)
{
    return engine.live().isRunning() && engine.runs().foregroundBusy();
}

QList<AgentTodoSnapshot> todoSnapshots(const QList<UserTaskItem>& displayItems)
{
    QList<AgentTodoSnapshot> todos;
    todos.reserve(displayItems.size());
    for (const UserTaskItem& item : displayItems)
        todos.append(LiveAgentActivityViewModel::todoSnapshot(item));
    return todos;
}

DerozuLiveChatPanelInputs inputs(const AgentEngine& engine, const UserTaskQueue& queue)
{
    DerozuLiveChatPanelInputs inputs;
    inputs.traceEvents = engine.live().traceEvents();
    inputs.exploredSummary = engine.live().exploredSummaryLine();
    inputs.thoughtHeaderSeconds = int(engine.live().thoughtHeaderSeconds());
    inputs.plannedNextStep = engine.live().plannedNextStep();
    inputs.todos = todoSnapshots(queue.displayItems());
    inputs.researchPreview = engine.live().researchPreview();
    inputs.lines = engine.live().thinkingLines();
    inputs.tasks = engine.live().workingTasks();
    inputs.compactStatus = engine.live().compactLiveStatus();
    inputs.isRunning = runningFlag(engine);
    inputs.startedAt = engine.live().thinkingStartedAt();
    return inputs;
}

} // namespace ChatLiveRunInputs
