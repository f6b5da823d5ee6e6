#include "services/engine/live/ChatMessageFactory.h"

#include "models/ChatMessage.h"
#include "platform/Clock.h"
#include "services/chat/ChatFailureNotice.h"

namespace ChatMessageFactory {

ChatMessage newChatMessage(ChatMessageRole role, const QString& text)
{
    ChatMessage message;
    message.id = QUuid::createUuid();
    message.role = role;
    message.text = text;
    message.date = Clock::shared().now();
    // An assistant row carries the failure it reports from the moment it is written:
    // the views and the next opening of the chat read that, not its words.
    if (role == ChatMessageRole::assistant)
        message.failure = ChatFailureNotice::kindOf(text);
    return message;
}

ChatMessage newAppMessage(const QString& text)
{
    ChatMessage message = newChatMessage(ChatMessageRole::assistant, text);
    message.appWritten = true;
    return message;
}

} // namespace ChatMessageFactory
