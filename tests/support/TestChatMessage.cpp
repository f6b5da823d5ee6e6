#include "support/TestChatMessage.h"

#include <QUuid>

ChatMessage testChatMessage(ChatMessageRole role, const QString& text, const QDateTime& date)
{
    ChatMessage message;
    message.id = QUuid::createUuid();
    message.role = role;
    message.text = text;
    message.date = date;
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
