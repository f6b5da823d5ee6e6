#include "services/engine/live/LiveTextMask.h"

#include "models/AgentActivity.h"
#include "models/AgentJob.h"
#include "models/AgentThinkingLine.h"
#include "models/AgentThoughtEntry.h"
#include "models/AgentTraceEvent.h"
#include "models/AgentWorkItem.h"
#include "models/ChatMessage.h"
#include "models/DerozuActiveTask.h"
#include "models/LiveActivityFeedEntry.h"
#include "services/foundation/SecretRedactor.h"
#include "services/jobs/JobProgressSnapshot.h"

namespace LiveTextMask {

QString masked(const QString& text)
{
    return text.isEmpty() ? text : SecretRedactor::redact(text);
}

std::optional<QString> masked(const std::optional<QString>& text)
{
    return text ? std::optional<QString>(masked(*text)) : std::nullopt;
}

QStringList masked(const QStringList& texts)
{
    QStringList result;
    result.reserve(texts.size());
    for (const QString& text : texts)
        result.append(masked(text));
    return result;
}

ChatMessage masked(ChatMessage message)
{
    message.text = masked(message.text);
    message.canvasContent = masked(message.canvasContent);
    message.planChoiceSelectionLabel = masked(message.planChoiceSelectionLabel);
    if (message.planChoice) {
        message.planChoice->prompt = masked(message.planChoice->prompt);
        for (PlanOption& option : message.planChoice->options) {
            option.title = masked(option.title);
            option.body = masked(option.body);
        }
    }
    if (message.workItem)
        message.workItem = masked(*message.workItem);
    return message;
}

AgentActivity masked(AgentActivity activity)
{
    activity.title = masked(activity.title);
    activity.detail = masked(activity.detail);
    return activity;
}

AgentJob masked(AgentJob job)
{
    // The prompt is what the job runs; only what the rows show is masked.
    job.title = masked(job.title);
    job.currentTool = masked(job.currentTool);
    job.log = masked(job.log);
    job.result = masked(job.result);
    return job;
}

AgentThinkingLine masked(AgentThinkingLine line)
{
    line.text = masked(line.text);
    return line;
}

AgentThoughtEntry masked(AgentThoughtEntry entry)
{
    entry.text = masked(entry.text);
    return entry;
}

AgentTraceEvent masked(AgentTraceEvent event)
{
    event.title = masked(event.title);
    event.detail = masked(event.detail);
    return event;
}

AgentWorkItem masked(AgentWorkItem item)
{
    item.label = masked(item.label);
    item.detail = masked(item.detail);
    return item;
}

DerozuActiveTask masked(DerozuActiveTask task)
{
    task.title = masked(task.title);
    task.subStatus = masked(task.subStatus);
    return task;
}

JobProgressSnapshot masked(JobProgressSnapshot progress)
{
    progress.phase = masked(progress.phase);
    progress.detail = masked(progress.detail);
    for (CoordinatorBar& bar : progress.coordinatorBars) {
        bar.label = masked(bar.label);
        bar.detail = masked(bar.detail);
    }
    return progress;
}

LiveActivityFeedEntry masked(LiveActivityFeedEntry entry)
{
    entry.title = masked(entry.title);
    entry.detail = masked(entry.detail);
    return entry;
}

} // namespace LiveTextMask
