#include "services/engine/live/ChatMessageFactory.h"

#include "models/ChatMessage.h"
#include "platform/Clock.h"
#include "services/chat/ChatFailureNotice.h"
#include "services/tools/ToolResult.h"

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

ChatMessage newAssistantMessage(const QString& text, ChatFailureKind failure)
{
    // The row carries its failure from the moment it is written: the views and the
    // next opening of the chat read that, not its words.
    ChatMessage message = newChatMessage(ChatMessageRole::assistant, text);
    message.failure = failure;
    return message;
}

ChatMessage newAppMessage(const QString& text, ChatFailureKind failure)
{
    ChatMessage message = newAssistantMessage(text, failure);
    message.appWritten = true;
    return message;
}

ChatMessage newAppMessage(const QString& text)
{
    return newAppMessage(text, ChatFailureKind::none);
}

ChatFailureKind failureOf(const ToolResult& result)
{
    if (result.ok)
        return ChatFailureKind::none;
    if (result.refused())
        return ChatFailureKind::failed;
    // A notice the chat drops on reopening (a calm "model is slow", a quiet "Error:") is
    // still dropped; any other failed result stays in the chat as the failure it was, so
    // reopening it loses nothing that was said.
    const ChatFailureKind notice = ChatFailureNotice::kindOf(result.text);
    return notice == ChatFailureKind::none ? ChatFailureKind::failed : notice;
}

} // namespace ChatMessageFactory
