#include "views/chat/ChatLiveRunInputs.h"

#include "services/engine/AgentEngine.h"
#include "services/jobs/UserTaskQueue.h"
#include "views/agent/LiveAgentActivityViewModel.h"

namespace ChatLiveRunInputs {

bool isShown(const AgentEngine& engine)
{
    return engine.isRunning() || !engine.thinkingLines().isEmpty() || !engine.traceEvents().isEmpty();
}

bool runningFlag(const AgentEngine& engine)
{
    return engine.isRunning() && engine.state().foregroundBusy;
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
    inputs.traceEvents = engine.traceEvents();
    inputs.exploredSummary = engine.exploredSummaryLine();
    inputs.thoughtHeaderSeconds = int(engine.thoughtHeaderSeconds());
    inputs.plannedNextStep = engine.plannedNextStep();
    inputs.todos = todoSnapshots(queue.displayItems());
    inputs.researchPreview = engine.researchPreview();
    inputs.lines = engine.thinkingLines();
    inputs.tasks = engine.workingTasks();
    inputs.compactStatus = engine.compactLiveStatus();
    inputs.isRunning = runningFlag(engine);
    inputs.startedAt = engine.thinkingStartedAt();
    return inputs;
}

} // namespace ChatLiveRunInputs
