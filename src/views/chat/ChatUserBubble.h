#pragma once

#include "models/ChatMessage.h"
#include "views/chat/ChatBubbleActionBar.h"
#include "views/chat/ChatBubbleContext.h"

#include <QWidget>

class ChatAttachmentChips;
class ChatBubbleActionBar;
class DerozuLiveChatPanel;
class QScrollArea;
class SelectableTextView;

// A message the user sent: the chips of its attachments, its text, and the live panel
// of the agent task carrying it out while the task manager holds that task. Copy,
// redo, edit and delete stand over its top-right corner; the context menu adds "Edit &
// Reapply".
class ChatUserBubble : public QWidget {
    Q_OBJECT

public:
    // How far the action bar sits in from the top-right corner.
    static constexpr int kActionInset = ChatBubbleActionBar::inset;

    ChatUserBubble(ChatBubbleContext context, const ChatMessage& message, QWidget* parent = nullptr);

    // Takes the message's new state in place; false when it is another message or its attachments changed and
    // the row must be made anew.
    bool setMessage(const ChatMessage& message);
    const ChatMessage& message() const { return m_message; }

    ChatAttachmentChips* attachmentChips() const { return m_chips; }
    SelectableTextView* textView() const { return m_text; }
    DerozuLiveChatPanel* taskPanel() const { return m_taskPanel; }
    ChatBubbleActionBar* actionBar() const { return m_actionBar; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildContextMenu();
    void copy();
    void edit();
    void reapply();
    void remove();
    void applyText();
    // Shows, updates or removes the task panel as the task manager has it now.
    void refreshTask();
    void placeActionBar();

    ChatBubbleContext m_context;
    ChatMessage m_message;
    QScrollArea* m_chipScroller = nullptr;
    ChatAttachmentChips* m_chips = nullptr;
    SelectableTextView* m_text = nullptr;
    DerozuLiveChatPanel* m_taskPanel = nullptr;
    QUuid m_taskID;
    ChatBubbleActionBar* m_actionBar = nullptr;
};
