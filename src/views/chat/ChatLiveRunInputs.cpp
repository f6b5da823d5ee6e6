#include "views/chat/ChatLiveRunInputs.h"

#include "services/engine/live/LiveState.h"
#include "services/engine/runs/RunCommands.h"
#include "services/jobs/UserTaskQueue.h"
#include "views/agent/LiveAgentActivityViewModel.h"

namespace ChatLiveRunInputs {

bool isShown(const LiveState& live)
{
    return live.isRunning() || !live.thinkingLines().isEmpty() || !live.traceEvents().isEmpty();
}

bool runningFlag(const LiveState& live, const RunCommands& runs)
{
    // With the live state running but the foreground idle this is false, while isShown() is still
    // true: the block stays visible without counting as running.
    return live.isRunning() && runs.foregroundBusy();
}

QList<AgentTodoSnapshot> todoSnapshots(const QList<UserTaskItem>& displayItems)
{
    QList<AgentTodoSnapshot> todos;
    todos.reserve(displayItems.size());
    for (const UserTaskItem& item : displayItems)
        todos.append(LiveAgentActivityViewModel::todoSnapshot(item));
    return todos;
}

DerozuLiveChatPanelInputs inputs(const LiveState& live, const RunCommands& runs, const UserTaskQueue& queue)
{
    DerozuLiveChatPanelInputs inputs;
    inputs.traceEvents = live.traceEvents();
    inputs.exploredSummary = live.exploredSummaryLine();
    // The conversion cuts off any fraction instead of rounding.
    inputs.thoughtHeaderSeconds = int(live.thoughtHeaderSeconds());
    inputs.plannedNextStep = live.plannedNextStep();
    inputs.todos = todoSnapshots(queue.displayItems());
    inputs.researchPreview = live.researchPreview();
    inputs.lines = live.thinkingLines();
    inputs.tasks = live.workingTasks();
    inputs.compactStatus = live.compactLiveStatus();
    inputs.isRunning = runningFlag(live, runs);
    inputs.startedAt = live.thinkingStartedAt();
    return inputs;
}

} // namespace ChatLiveRunInputs
