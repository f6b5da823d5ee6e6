#pragma once

#include "models/AgentMode.h"
#include "services/ai/AIChatResult.h"
#include "services/ai/AIClientError.h"
#include "services/ai/FrontierProvider.h"

#include <QJsonArray>
#include <optional>

class CancelToken;

// One turn on the remote ("frontier") provider the user configured, and the key test
// of the settings window. All of these block the calling thread.
namespace AIClient {

// What one frontier turn is sent with, read from the remote-provider settings.
struct FrontierTurnSettings {
    FrontierProvider provider = FrontierProvider::gemini;
    QString baseURL;
    QString apiKey;
    QString turnModel;       // the advisor or fast model where those apply
    QString configuredModel; // tried once more when the turn model fails
};

// A first build turn (no assistant message yet, tools offered) may get the advisor
// model. Reads the key from the secret store: call it off the main thread.
FrontierTurnSettings frontierTurnSettings(const AIMessages& messages, const std::optional<QJsonArray>& tools);

// The turn on Anthropic's or the OpenAI-compatible API. When the turn model fails for
// another reason than the key, the configured model is tried once. Each success is
// counted in UsageAnalytics under the model that answered.
AIOutcome<AIChatResult> frontierChat(const FrontierTurnSettings& settings, AgentMode mode,
                                     const AIMessages& messages, const std::optional<QJsonArray>& tools,
                                     const AITextCallback& onDelta, const CancelToken* cancel = nullptr);
// The same with the stored settings.
AIOutcome<AIChatResult> frontierChat(AgentMode mode, const AIMessages& messages,
                                     const std::optional<QJsonArray>& tools, const AITextCallback& onDelta,
                                     const CancelToken* cancel = nullptr);

// One turn on `provider`'s API with the given settings, its key named after the
// provider and the frontier card's key field when it is rejected. No retry, no usage.
AIOutcome<AIChatResult> providerChat(FrontierProvider provider, const QString& baseURL, const QString& model,
                                     const QString& apiKey, AgentMode mode, const AIMessages& messages,
                                     const std::optional<QJsonArray>& tools, const AITextCallback& onDelta,
                                     const CancelToken* cancel = nullptr);

// One "Reply with exactly: OK" turn: "✅ Connected — <model> replied: <reply>".
AIOutcome<QString> chatSmokeTest(FrontierProvider provider, const QString& baseURL, const QString& model,
                                 const QString& apiKey, const CancelToken* cancel = nullptr);

} // namespace AIClient
