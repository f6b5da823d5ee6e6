#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct AgentActivity;
struct AgentJob;
struct AgentThinkingLine;
struct AgentThoughtEntry;
struct AgentTraceEvent;
struct AgentWorkItem;
struct ChatMessage;
struct DerozuActiveTask;
struct JobProgressSnapshot;
struct LiveActivityFeedEntry;

// The published values as the views, the sync and the stores may see them: every text a
// value shows, with its secrets masked. LiveState passes each value through here on its
// way in, so no producer can publish a secret by forgetting to mask it. What the engine
// itself works from (a job's prompt, the user's request) is kept as given.
namespace LiveTextMask {

QString masked(const QString& text);
std::optional<QString> masked(const std::optional<QString>& text);
QStringList masked(const QStringList& texts);
ChatMessage masked(ChatMessage message);
AgentActivity masked(AgentActivity activity);
AgentJob masked(AgentJob job);
AgentThinkingLine masked(AgentThinkingLine line);
AgentThoughtEntry masked(AgentThoughtEntry entry);
AgentTraceEvent masked(AgentTraceEvent event);
AgentWorkItem masked(AgentWorkItem item);
DerozuActiveTask masked(DerozuActiveTask task);
JobProgressSnapshot masked(JobProgressSnapshot progress);
LiveActivityFeedEntry masked(LiveActivityFeedEntry entry);

template <typename T>
QList<T> masked(const QList<T>& values)
{
    QList<T> result;
    result.reserve(values.size());
    for (const T& value : values)
        result.append(masked(value));
    return result;
}

} // namespace LiveTextMask
