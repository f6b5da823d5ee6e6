/*
 * Builds chat rows for tests in their live and stored forms, each with a new random id.
 */
#include "support/TestChatMessage.h"

#include "services/chat/ChatFailureNotice.h"

#include <QUuid>

ChatMessage testChatMessage(ChatMessageRole role, const QString& text, const QDateTime& date)
{
    ChatMessage message;
    message.id = QUuid::createUuid();
    message.role = role;
    message.text = text;
    message.date = date;
    // Only an assistant row has its text checked for a failure; the same text in another role
    // leaves the field at its default.
    if (role == ChatMessageRole::assistant)
        message.failure = ChatFailureNotice::kindOf(text);
    return message;
}

StoredChatMessage testStoredChatMessage(const QString& role, const QString& text, const QDateTime& date)
{
    StoredChatMessage message;
    message.id = QUuid::createUuid();
    message.role = role;
    message.text = text;
    message.date = date;
    return message;
}
