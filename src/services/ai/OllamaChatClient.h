#pragma once

#include "models/AgentMode.h"
#include "services/ai/AIChatResult.h"
#include "services/ai/AIClientError.h"

#include <QJsonArray>
#include <chrono>
#include <optional>

class CancelToken;

namespace AIClient {

// One non-streamed chat turn over an Ollama server's "/api/chat": the model's native
// tool call, or its reply text with a tool call written in it. Requests pass the
// process-wide request gate; busy answers are tried again (five attempts in all, waits
// doubling from half a second). Blocks the calling thread for at most `timeLimit`.
AIOutcome<AIChatResult> ollamaChat(const QString& baseURL, const QString& model, AgentMode mode,
                                   const AIMessages& messages,
                                   const std::optional<QJsonArray>& tools,
                                   const AITextCallback& onDelta, const CancelToken* cancel,
                                   std::chrono::milliseconds timeLimit);

} // namespace AIClient
