/*
 * Builds an agent reply as a column around one formatter, with parts chosen by the message's role
 * at construction. New text for the same reply goes through setMessage(), which updates the
 * formatter in place or refuses. Copy and delete are reachable from the floating bar and the
 * context menu, and both routes end in the same two methods, acting on the message as last stored.
 */
#include "views/chat/ChatAgentBubble.h"

#include "services/engine/live/LiveState.h"
#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"
#include "views/agent/DerozuSpinningDots.h"
#include "views/agent/MessageFeedbackBar.h"
#include "views/chat/ChatBubbleActionBar.h"
#include "views/chat/ChatBubbleActions.h"
#include "views/chat/ChatPanelText.h"
#include "views/chat/FormattedAgentBubble.h"
#include "views/common/SelectableTextView.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ChatAgentBubble::ChatAgentBubble(ChatBubbleContext context, const ChatMessage& message, QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_message(message)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop);

    const bool streaming = m_message.role == ChatMessageRole::streaming;
    if (streaming) {
        m_thinking = new QWidget(this);
        auto* row = new QHBoxLayout(m_thinking);
        row->setContentsMargins(0, 0, 0, 6);
        row->setSpacing(6);
        row->addWidget(new DerozuSpinningDots(m_thinking), 0, Qt::AlignVCenter);
        m_thinkingLabel = ChatPanelText::label(QStringLiteral("Thinking…"), StudioFonts::system(12.5, QFont::DemiBold),
                                               StudioTheme::muted(), m_thinking);
        row->addWidget(m_thinkingLabel, 0, Qt::AlignVCenter);
        row->addStretch(1);
        column->addWidget(m_thinking);
    }

    // The prose mode is fixed here from who wrote the message, which is why setMessage() refuses a
    // message whose appWritten flag differs.
    m_formatted = new FormattedAgentBubble(&m_context.workspace, m_message.text, this,
                                           m_message.appWritten ? FormattedAgentBubble::Prose::marked
                                                                : FormattedAgentBubble::Prose::literal);
    column->addWidget(m_formatted);

    if (!streaming) {
        m_feedback = new MessageFeedbackBar(m_context.live, m_context.chatPanel, m_message.id, this);
        column->addWidget(m_feedback, 0, Qt::AlignLeading);

        ChatBubbleActionBar::Actions actions;
        actions.onCopy = [this] { copy(); };
        actions.onDelete = [this] { remove(); };
        // The bar is not in the column, so nothing sizes or places it: it takes its own size here,
        // is raised above the text, and is moved by resizeEvent(). The formatter leaves room at
        // its top so that the bar does not cover the text.
        m_actionBar = new ChatBubbleActionBar(false, false, std::move(actions), this);
        m_actionBar->adjustSize();
        m_actionBar->raise();
        m_formatted->setTopRoom(m_actionBar->reservedTop());
    }

    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* copyItem = new QAction(QStringLiteral("Copy"), this);
    connect(copyItem, &QAction::triggered, this, &ChatAgentBubble::copy);
    auto* deleteItem = new QAction(QStringLiteral("Delete"), this);
    deleteItem->setObjectName(QStringLiteral("destructive"));
    connect(deleteItem, &QAction::triggered, this, &ChatAgentBubble::remove);
    addActions({copyItem, deleteItem});
    deferTextMenus();
}

// Reaches only the text views that exist now, so it must run again after each change of text, as
// setMessage() does.
void ChatAgentBubble::deferTextMenus()
{
    // The reply's text views leave right clicks to the bubble: its menu stands for the
    // whole message.
    for (SelectableTextView* text : m_formatted->findChildren<SelectableTextView*>())
        text->setContextMenuPolicy(Qt::NoContextMenu);
}

bool ChatAgentBubble::setMessage(const ChatMessage& message)
{
    // The ID is compared too, because the feedback bar was given it at construction and would
    // otherwise rate the earlier message. On false nothing has changed, and the old reply stays as
    // it was.
    if (message.role != m_message.role || message.id != m_message.id || message.appWritten != m_message.appWritten)
        return false;
    m_message = message;
    m_formatted->setText(m_message.text);
    deferTextMenus();
    return true;
}

void ChatAgentBubble::copy() { ChatBubbleActions::copyMessage(m_message); }
void ChatAgentBubble::remove() { ChatBubbleActions::deleteMessageSoon(m_context.live, m_context.chatPanel, m_message); }

void ChatAgentBubble::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps the bar at the top-right corner: in a bubble 400 wide, a bar 60 wide starts at 340
    // less the inset. A streaming reply has no bar, hence the test.
    if (m_actionBar)
        m_actionBar->move(width() - m_actionBar->width() - kActionInset, kActionInset);
}
