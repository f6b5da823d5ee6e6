#pragma once

#include "models/AgentMode.h"
#include "services/ai/AIChatResult.h"
#include "services/ai/AIClientError.h"

#include <QJsonArray>
#include <optional>

class CancelToken;

// The vendor's public chat gateway: one turn without any key of the user's. It gets the
// conversation only (no model, tools or sampling) and answers with plain text, read for
// tool calls written in it. Both calls block the calling thread.
namespace AIClient {

// GET "/api/chat/status" (4 s): true on status 200 with a JSON object whose "ok" is not
// false. Every failure reads as unreachable.
bool isPublicChatReachable(const CancelToken* cancel = nullptr);

// POST "/api/chat" (45 s). `mode` and `tools` are accepted and not sent. The result's
// connectedVia is the gateway base URL.
AIOutcome<AIChatResult> publicChat(AgentMode mode, const AIMessages& messages,
                                   const std::optional<QJsonArray>& tools, const AITextCallback& onDelta,
                                   const CancelToken* cancel = nullptr);

} // namespace AIClient
