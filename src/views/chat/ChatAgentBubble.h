#pragma once

#include "models/ChatMessage.h"
#include "views/chat/ChatBubbleActionBar.h"
#include "views/chat/ChatBubbleContext.h"

#include <QWidget>

class ChatBubbleActionBar;
class FormattedAgentBubble;
class MessageFeedbackBar;
class QLabel;

// An agent reply, finished (assistant) or still being written (streaming). A streaming
// reply has "Thinking…" with a spinner over the formatted text; a finished one has the
// feedback thumbs under it and copy and delete over its top-right corner. Both have the
// context menu "Copy", "Delete". The formatter draws the bubble itself.
class ChatAgentBubble : public QWidget {
    Q_OBJECT

public:
    static constexpr int kActionInset = ChatBubbleActionBar::inset;

    ChatAgentBubble(ChatBubbleContext context, const ChatMessage& message, QWidget* parent = nullptr);

    // Takes the new text of the same reply in place; false when the role changed (the
    // row's parts differ) and the row must be made anew.
    bool setMessage(const ChatMessage& message);
    const ChatMessage& message() const { return m_message; }

    QWidget* thinkingRow() const { return m_thinking; }
    QLabel* thinkingLabel() const { return m_thinkingLabel; }
    FormattedAgentBubble* formatted() const { return m_formatted; }
    MessageFeedbackBar* feedbackBar() const { return m_feedback; }
    ChatBubbleActionBar* actionBar() const { return m_actionBar; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void copy();
    void remove();
    void deferTextMenus();

    ChatBubbleContext m_context;
    ChatMessage m_message;
    QWidget* m_thinking = nullptr;
    QLabel* m_thinkingLabel = nullptr;
    FormattedAgentBubble* m_formatted = nullptr;
    MessageFeedbackBar* m_feedback = nullptr;
    ChatBubbleActionBar* m_actionBar = nullptr;
};
