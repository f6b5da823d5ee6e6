#include "services/engine/live/ChatMessageFactory.h"

#include "models/ChatMessage.h"
#include "platform/Clock.h"

namespace ChatMessageFactory {

ChatMessage newChatMessage(ChatMessageRole role, const QString& text)
{
    ChatMessage message;
    message.id = QUuid::createUuid();
    message.role = role;
    message.text = text;
    message.date = Clock::shared().now();
    return message;
}

ChatMessage newAppMessage(const QString& text)
{
    ChatMessage message = newChatMessage(ChatMessageRole::assistant, text);
    message.appWritten = true;
    return message;
}

} // namespace ChatMessageFactory
