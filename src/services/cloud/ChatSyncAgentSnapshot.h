#pragma once

#include "services/cloud/ChatSyncAgentState.h"
#include "services/jobs/UserTaskItem.h"

#include <QJsonObject>
#include <QList>
#include <optional>

// The "agent_snapshot" member of the sync push: the engine's live state for the phone,
// with every list capped (the last 80 thoughts and trace events, 12 thinking lines, 20
// feed rows; the last 4000 characters of a job log, the first 2000 of the research
// preview) so that its size stays bounded however long the session runs.
namespace ChatSyncAgentSnapshot {

// The empty object when no engine is bound. `todos` are the to-do queue's display items.
// Every text is masked by SecretRedactor before it is cut, so no half of a secret is
// left at a cut: the prompts, logs and thoughts may hold what the user pasted. Reads
// only its arguments: any thread.
QJsonObject build(const std::optional<ChatSyncAgentState>& state, const QList<UserTaskItem>& todos);

// `snapshot` (one handed in whole) with every text in it, at any depth, masked; keys,
// numbers and flags stay. Any thread.
QJsonObject redacted(const QJsonObject& snapshot);

} // namespace ChatSyncAgentSnapshot
