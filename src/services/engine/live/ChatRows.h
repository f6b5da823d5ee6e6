#pragma once

#include "models/ChatMessage.h"

#include <QList>
#include <QString>
#include <QUuid>

class LiveState;

// The one writer of the published chat rows and of the tick that scrolls the chat to its
// end: a session's restore, a run's rows, the user's edits and the streamed reasoning row
// all come through here. Main thread only.
class ChatRows {
public:
    explicit ChatRows(LiveState& live);

    // The whole transcript, replaced.
    void setMessages(const QList<ChatMessage>& messages);
    // A row at the end.
    void appendMessage(const ChatMessage& message);
    // Older rows in front of the others, in their order (a long chat's restore).
    void prependMessages(const QList<ChatMessage>& older);
    // A progress row at the end, or a repeat counted on one of the newest progress rows.
    void appendProgressMessage(const ChatMessage& message);
    // The text of row `id`; false when no row has it.
    bool replaceMessageText(const QUuid& id, const QString& text);
    // Removes row `id`; false when no row has it.
    bool removeMessage(const QUuid& id);
    // Asks the chat to follow its end.
    void setChatScrollTick(qint64 tick);

private:
    LiveState& m_live;
};
