#include "views/agent/LiveAgentActivityViewModel.h"

#include "models/RecordJson.h"
#include "services/engine/live/LiveState.h"

namespace LiveAgentActivityViewModel {

QString activeAgentsLabel(qsizetype count)
{
    return QStringLiteral("Active agents (") + QString::number(count) + QLatin1Char(')');
}

QString statusText(const QString& compactLiveStatus)
{
    return compactLiveStatus.isEmpty() ? QStringLiteral("Waiting for task\u2026") : compactLiveStatus;
}

std::optional<QString> workingBadgeText(int runningCount)
{
    // Zero and negative counts give no badge text at all rather than "0 Working".
    if (runningCount < 1)
        return std::nullopt;
    return QString::number(runningCount) + QStringLiteral(" Working");
}

bool showsReasoningPanel(bool isRunning, qsizetype traceEventCount, const QString& plannedNextStep)
{
    // One condition is enough: a stopped run with 3 trace events still shows the panel.
    return isRunning || traceEventCount > 0 || !plannedNextStep.isEmpty();
}

AgentTodoSnapshot todoSnapshot(const UserTaskItem& item)
{
    return {RecordJson::uuidText(item.id), item.title, toRaw(item.status), toRaw(item.priority)};
}

DeepReasoningTimelineInputs timelineInputs(const LiveState& live, const QList<UserTaskItem>& displayItems)
{
    DeepReasoningTimelineInputs inputs;
    inputs.events = live.traceEvents();
    inputs.thoughtHeaderSeconds = int(live.thoughtHeaderSeconds());
    // If both texts are empty, the field stays empty.
    inputs.plannedNextStep = live.plannedNextStep().isEmpty() ? live.compactLiveStatus() : live.plannedNextStep();
    inputs.todos.reserve(displayItems.size());
    for (const UserTaskItem& item : displayItems)
        inputs.todos.append(todoSnapshot(item));
    inputs.researchPreview = live.researchPreview();
    inputs.exploredSummary = live.exploredSummaryLine();
    inputs.isRunning = live.isRunning();
    return inputs;
}

} // namespace LiveAgentActivityViewModel
