/*
 * Builds the parts of a remote chat request from messages and mode, and measures a conversation;
 * the functions are independent and keep no state.
 */
#include "services/ai/RemoteChatWire.h"

#include "platform/Text.h"

namespace AIClient {

QJsonArray roleContentMessages(const AIMessages& messages)
{
    QJsonArray wire;
    for (const auto& message : messages) {
        // Other keys of a message are left out of the request.
        wire.append(QJsonObject{{QStringLiteral("role"), message.value(QStringLiteral("role"), QStringLiteral("user"))},
                                {QStringLiteral("content"), message.value(QStringLiteral("content"))}});
    }
    return wire;
}

void insertRemoteSampling(QJsonObject& body, AgentMode mode)
{
    const bool max = mode == AgentMode::max;
    // insert() replaces a value already stored under the key, so these win over earlier ones in
    // `body`.
    body.insert(QStringLiteral("max_tokens"), max ? 8192 : 4096);
    body.insert(QStringLiteral("temperature"), max ? 0.12 : 0.35);
}

qint64 conversationChars(const AIMessages& messages)
{
    qint64 total = 0;
    for (const auto& message : messages)
        total += Text::length(message.value(QStringLiteral("content")));
    return total;
}

} // namespace AIClient
