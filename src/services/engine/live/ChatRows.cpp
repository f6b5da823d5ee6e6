#include "services/engine/live/ChatRows.h"

#include "services/engine/live/LiveState.h"

ChatRows::ChatRows(LiveState& live) : m_live(live) {}

void ChatRows::setMessages(const QList<ChatMessage>& messages)
{
    m_live.setMessages(messages);
}

void ChatRows::appendMessage(const ChatMessage& message)
{
    m_live.appendMessage(message);
}

void ChatRows::prependMessages(const QList<ChatMessage>& older)
{
    m_live.prependMessages(older);
}

void ChatRows::appendProgressMessage(const ChatMessage& message)
{
    m_live.appendProgressMessage(message);
}

bool ChatRows::replaceMessageText(const QUuid& id, const QString& text)
{
    return m_live.replaceMessageText(id, text);
}

bool ChatRows::removeMessage(const QUuid& id)
{
    return m_live.removeMessage(id);
}

void ChatRows::setChatScrollTick(qint64 tick)
{
    m_live.setChatScrollTick(tick);
}
