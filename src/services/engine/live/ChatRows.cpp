#include "services/engine/live/ChatRows.h"

#include "platform/Clock.h"

namespace ChatRows {

ChatMessage make(ChatMessageRole role, const QString& text)
{
    ChatMessage message;
    message.id = QUuid::createUuid();
    message.role = role;
    message.text = text;
    message.date = Clock::shared().now();
    return message;
}

} // namespace ChatRows
