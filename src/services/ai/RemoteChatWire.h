#pragma once

#include "models/AgentMode.h"
#include "services/ai/AIChatResult.h"

#include <QJsonArray>
#include <QJsonObject>

// The wire forms that the remote chat clients (OpenAI-compatible, the vendor gateway,
// Anthropic) share.
namespace AIClient {

// Each message as {"role", "content"} only: a missing role is "user", missing content
// the empty text.
QJsonArray roleContentMessages(const AIMessages& messages);

// "max_tokens" and "temperature" of a remote turn: 8192 / 0.12 in max mode, 4096 /
// 0.35 in fast mode.
void insertRemoteSampling(QJsonObject& body, AgentMode mode);

// The number of characters of every message's "content".
qint64 conversationChars(const AIMessages& messages);

} // namespace AIClient
