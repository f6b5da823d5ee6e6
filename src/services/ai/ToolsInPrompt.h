#pragma once

#include "services/ai/AIChatResult.h"

#include "platform/HttpClient.h"

#include <QJsonArray>
#include <functional>
#include <optional>
#include <QString>

// Many local models take no native tools: the server refuses a request that carries
// them (Ollama: "… does not support tools"). Such a model can still call tools when the
// system prompt describes them and asks for calls written in the text, which the reply
// parser reads. Which server and model refused is kept for the life of the process, so
// that later turns go straight to the described form.
namespace ToolsInPrompt {

// Whether an error answer says that the model cannot take the tools it was sent.
bool refusesNativeTools(int status, const QString& body);

// `messages` with the offered tools described at the end of the system prompt (a system
// message of its own first when there is none), in the <tool_call> form.
AIMessages withToolsDescribed(const AIMessages& messages, const QJsonArray& tools);

// One request of a turn, with the conversation and tools it is to carry.
using TurnRequest = std::function<HttpClient::Response(const AIMessages& messages,
                                                       const std::optional<QJsonArray>& tools)>;
// Sends the turn through `request`: with native tools, unless this server and model are
// known to refuse them; when the answer is such a refusal, remembers it and sends the
// turn once more with the tools described in the prompt instead.
HttpClient::Response send(const QString& baseURL, const QString& model, const AIMessages& messages,
                          const std::optional<QJsonArray>& tools, const TurnRequest& request);

// The server at `baseURL` refused native tools for `model`.
bool knownWithout(const QString& baseURL, const QString& model);
void rememberWithout(const QString& baseURL, const QString& model);
// Forgets every model (tests).
void forgetAll();

} // namespace ToolsInPrompt
