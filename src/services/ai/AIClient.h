#pragma once

#include "models/AgentMode.h"
#include "models/ModelProfile.h"
#include "platform/CancelToken.h"
#include "services/ai/AIChatResult.h"
#include "services/ai/AIClientError.h"

#include <QCoroTask>
#include <QJsonArray>
#include <optional>

class QObject;

// The one way every part of the application sends a chat turn to a language model.
namespace AIClient {

// One turn, walking the routes in a fixed order until one answers: the remote provider
// (unless cooling down after a rate limit), an Ollama server (with the vendor gateway
// first when it is busy), one more attempt on the local-network host, the vendor
// gateway, the legacy gateway (with the profile's fallback key) and the profile's own
// OpenAI-compatible server. Fails with the remote provider's key rejection at once, with
// the cancellation when `cancel` was set, else with "All AI endpoints failed (…".
//
// Blocks the calling thread: run it on the work pool. `onDelta` gets the whole reply
// text of the leg that answered, `onRoute` each route message in order; both are called
// on the calling thread.
AIOutcome<AIChatResult> chat(const ModelProfile& profile, AgentMode mode, const AIMessages& messages,
                             const std::optional<QJsonArray>& tools, const AITextCallback& onDelta = {},
                             const AITextCallback& onRoute = {}, const CancelToken* cancel = nullptr);

// chat() on the work pool, for a coroutine on the main thread. The callbacks arrive on
// `context`'s thread, in order, and not once `context` is gone. `cancel` ends the call at
// once, a request the server holds included; it has no default, so that every caller
// names the work whose Stop ends it (a run's token) or says that nothing does.
QCoro::Task<AIOutcome<AIChatResult>> chatTask(QObject* context, ModelProfile profile, AgentMode mode,
                                              AIMessages messages, std::optional<QJsonArray> tools,
                                              AITextCallback onDelta, AITextCallback onRoute, CancelToken cancel);

} // namespace AIClient
