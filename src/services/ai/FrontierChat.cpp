/*
 * Sends one chat turn to the remote provider and falls back to a second model when the first one
 * fails. The shorter frontierChat() reads the stored settings through frontierTurnSettings() and
 * passes them to the longer one, which runs providerChat() for the turn model and, after some
 * failures, again for the configured model. providerChat() picks the client that speaks the
 * provider's API. chatSmokeTest() calls providerChat() directly, so it neither retries nor records
 * usage.
 */
#include "services/ai/FrontierChat.h"

#include "platform/Text.h"
#include "services/ai/AnthropicChatClient.h"
#include "services/ai/FrontierModelStore.h"
#include "services/ai/OpenAIChatClient.h"
#include "services/ai/RemoteChatWire.h"
#include "services/ai/UsageAnalytics.h"

#include <algorithm>

namespace AIClient {

AIOutcome<AIChatResult> providerChat(FrontierProvider provider, const QString& baseURL, const QString& model,
                                     const QString& apiKey, AgentMode mode, const AIMessages& messages,
                                     const std::optional<QJsonArray>& tools, const AITextCallback& onDelta,
                                     const CancelToken* cancel)
{
    const AIKeyOwner owner{FrontierProviders::displayName(provider),
                           QStringLiteral("Settings → Models → Frontier Model → API key")};
    if (provider == FrontierProvider::anthropic)
        return anthropicChat(baseURL, model, apiKey, mode, messages, tools, onDelta, cancel, owner);
    return openAIChat(baseURL, model, apiKey, mode, messages, tools, onDelta, cancel, owner);
}

FrontierTurnSettings frontierTurnSettings(const AIMessages& messages, const std::optional<QJsonArray>& tools)
{
    const bool answeredBefore = std::any_of(messages.begin(), messages.end(), [](const auto& message) {
        return message.value(QStringLiteral("role")) == QLatin1String("assistant");
    });
    // Absent tools and an empty tool array count alike: a plain chat is not a build turn, so
    // modelForTurn() does not pick the advisor for it.
    const bool firstBuildTurn = !answeredBefore && tools && !tools->isEmpty();
    // The values follow the field order of FrontierTurnSettings. Four of them are QString, so
    // swapping two would still compile.
    return FrontierTurnSettings{FrontierModelStore::provider(), FrontierModelStore::baseURL(),
                                FrontierModelStore::apiKey(), FrontierModelStore::modelForTurn(firstBuildTurn),
                                FrontierModelStore::model()};
}

AIOutcome<AIChatResult> frontierChat(const FrontierTurnSettings& settings, AgentMode mode,
                                     const AIMessages& messages, const std::optional<QJsonArray>& tools,
                                     const AITextCallback& onDelta, const CancelToken* cancel)
{
    const qint64 inputChars = conversationChars(messages);
    const auto attempt = [&](const QString& model) {
        AIOutcome<AIChatResult> outcome = providerChat(settings.provider, settings.baseURL, model, settings.apiKey,
                                                       mode, messages, tools, onDelta, cancel);
        if (outcome.ok())
            UsageAnalytics::record(model, inputChars, Text::length(outcome.value().content));
        return outcome;
    };

    AIOutcome<AIChatResult> first = attempt(settings.turnModel);
    // A second attempt is skipped where it would repeat the same model, reuse a rejected key or
    // ignore a cancel. With turn model "gemini-2.5-pro" and configured model "gemini-2.0-flash", a
    // failure leads to one more try with the latter; with "gemini-2.0-flash" as both, the first
    // error is returned.
    if (first.ok() || settings.turnModel == settings.configuredModel || isAuthFailure(first.error())
        || first.error().isCancelled())
        return first;
    // This outcome replaces the first one, so when both attempts fail the caller sees the second
    // error.
    return attempt(settings.configuredModel);
}

AIOutcome<AIChatResult> frontierChat(AgentMode mode, const AIMessages& messages,
                                     const std::optional<QJsonArray>& tools, const AITextCallback& onDelta,
                                     const CancelToken* cancel)
{
    return frontierChat(frontierTurnSettings(messages, tools), mode, messages, tools, onDelta, cancel);
}

AIOutcome<QString> chatSmokeTest(FrontierProvider provider, const QString& baseURL, const QString& model,
                                 const QString& apiKey, const CancelToken* cancel)
{
    const AIMessages probe{{{QStringLiteral("role"), QStringLiteral("user")},
                            {QStringLiteral("content"), QStringLiteral("Reply with exactly: OK")}}};
    const AIOutcome<AIChatResult> outcome
        = providerChat(provider, baseURL, model, apiKey, AgentMode::max, probe, std::nullopt, {}, cancel);
    if (!outcome.ok())
        return outcome.error();
    // Trimming comes before the cut, so leading white space does not use up the 60 characters.
    const QString reply = Text::prefix(Text::trimmed(outcome.value().content), 60);
    // A successful turn without text still proves the connection, so it is reported as connected
    // with a placeholder.
    return QStringLiteral("✅ Connected — ") + model + QStringLiteral(" replied: ")
           + (reply.isEmpty() ? QStringLiteral("(tool/empty)") : reply);
}

} // namespace AIClient
