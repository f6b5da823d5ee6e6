#include "views/agent/LiveAgentActivityViewModel.h"

#include "models/RecordJson.h"
#include "services/engine/AgentEngine.h"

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
    if (runningCount < 1)
        return std::nullopt;
    return QString::number(runningCount) + QStringLiteral(" Working");
}

bool showsReasoningPanel(bool isRunning, qsizetype traceEventCount, const QString& plannedNextStep)
{
    return isRunning || traceEventCount > 0 || !plannedNextStep.isEmpty();
}

AgentTodoSnapshot todoSnapshot(const UserTaskItem& item)
{
    return {RecordJson::uuidText(item.id), item.title, toRaw(item.status), toRaw(item.priority)};
}

DeepReasoningTimelineInputs timelineInputs(const AgentEngine& engine, const QList<UserTaskItem>& displayItems)
{
    DeepReasoningTimelineInputs inputs;
    inputs.events = engine.traceEvents();
    inputs.thoughtHeaderSeconds = int(engine.thoughtHeaderSeconds());
    inputs.plannedNextStep = engine.plannedNextStep().isEmpty() ? engine.compactLiveStatus() : engine.plannedNextStep();
    inputs.todos.reserve(displayItems.size());
    for (const UserTaskItem& item : displayItems)
        inputs.todos.append(todoSnapshot(item));
    inputs.researchPreview = engine.researchPreview();
    inputs.exploredSummary = engine.exploredSummaryLine();
    inputs.isRunning = engine.isRunning();
    return inputs;
}

} // namespace LiveAgentActivityViewModel
