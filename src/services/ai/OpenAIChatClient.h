#pragma once

#include "models/AgentMode.h"
#include "services/ai/AIChatResult.h"
#include "services/ai/AIClientError.h"

#include <QJsonArray>
#include <QStringList>
#include <optional>

class CancelToken;

// The OpenAI-compatible chat-completions API (OpenAI, Groq, Gemini's OpenAI endpoint,
// OpenRouter, custom servers and the vendor's legacy gateway). Both calls block the
// calling thread.
namespace AIClient {

// The vendor's web address, sent as "HTTP-Referer".
inline constexpr char vendorWebAddress[] = "https://duzive.app";

// One non-streamed turn. A base ending in "/chat/completions" is used as it is, one
// ending in "/v1" or "/openai" gets "/chat/completions", any other "/v1/chat/completions".
// Native tool calls win over the text (every one of them, in order); else the text is
// the reply. The reasoning fields, the finish reason and a refusal are read. A model
// that refuses native tools gets them described in its prompt instead. The key goes as
// a Bearer token only when there is one; a rejected key is named after `keyOwner`. At
// most 180 s.
AIOutcome<AIChatResult> openAIChat(const QString& baseURL, const QString& model, const QString& apiKey,
                                   AgentMode mode, const AIMessages& messages,
                                   const std::optional<QJsonArray>& tools, const AITextCallback& onDelta,
                                   const CancelToken* cancel = nullptr, const AIKeyOwner& keyOwner = {});

// The sorted model ids of a server's "/models" list (15 s).
AIOutcome<QStringList> listOpenAIModels(const QString& baseURL, const QString& apiKey,
                                        const CancelToken* cancel = nullptr);

} // namespace AIClient
