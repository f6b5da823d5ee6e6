#pragma once

#include "services/cloud/ChatSyncAgentState.h"

#include <QJsonObject>
#include <optional>

// The "agent_snapshot" member of the sync push: the engine's live state for the phone,
// with every list capped (the last 80 thoughts and trace events, 12 thinking lines, 20
// feed rows; the last 4000 characters of a job log, the first 2000 of the research
// preview) so that its size stays bounded however long the session runs.
namespace ChatSyncAgentSnapshot {

// The empty object when no engine is bound.
QJsonObject build(const std::optional<ChatSyncAgentState>& state);

// `snapshot` with every text in it, at any depth, passed through SecretRedactor::redact;
// keys, numbers and flags stay. The push sends no snapshot without it: the prompt, the
// logs and the thoughts it carries may hold what the user pasted. Any thread.
QJsonObject redacted(const QJsonObject& snapshot);

} // namespace ChatSyncAgentSnapshot
