#pragma once

#include "models/AgentMode.h"
#include "services/ai/AIChatResult.h"
#include "services/ai/AIClientError.h"

#include <QJsonArray>
#include <optional>

class CancelToken;

namespace AIClient {

// One non-streamed turn over Anthropic's Messages API (base + "/v1/messages", or
// "/messages" when the base already ends in "/v1"). System messages become the
// "system" text; tools are sent with their "parameters" as "input_schema". The
// "tool_use" blocks give the native tool calls, in order (connectedVia "anthropic"),
// else the joined text blocks are the reply; "thinking" blocks are its reasoning and
// "stop_reason" says whether it was cut off or refused. A rejected key names
// `keyOwner`'s field. Blocks the calling thread for at most 300 s.
AIOutcome<AIChatResult> anthropicChat(const QString& baseURL, const QString& model, const QString& apiKey,
                                      AgentMode mode, const AIMessages& messages,
                                      const std::optional<QJsonArray>& tools, const AITextCallback& onDelta,
                                      const CancelToken* cancel = nullptr, const AIKeyOwner& keyOwner = {});

} // namespace AIClient
