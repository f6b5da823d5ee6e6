#pragma once

#include "models/ChatMessage.h"
#include "views/chat/ChatBubbleContext.h"

class QWidget;

// Makes the transcript row of one chat message by its role, and brings a row it made up
// to date with a changed message where the row can take the change in place.
class ChatBubbleFactory {
public:
    explicit ChatBubbleFactory(ChatBubbleContext context);

    // The row of one message; never null: a message that shows nothing gets an empty,
    // zero-height widget, so every message has its row.
    QWidget* make(const ChatMessage& message, QWidget* parent) const;
    // Brings a row made by make() up to date with a changed message in place when it can
    // (same role: e.g. a streaming reply's new text through FormattedAgentBubble::setText,
    // a plan choice's resolution through PlanChoiceView::setResolution); false when the
    // caller must make the row anew.
    bool update(QWidget* row, const ChatMessage& message) const;

    // The message a row was made from or last updated with; none for a foreign widget.
    static std::optional<ChatMessage> messageOf(const QWidget* row);
    // True for the empty row of a message that shows nothing.
    static bool isEmptyRow(const QWidget* row);

private:
    QWidget* makeShown(const ChatMessage& message, QWidget* parent) const;

    ChatBubbleContext m_context;
};
