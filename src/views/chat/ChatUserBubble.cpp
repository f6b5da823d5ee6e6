/*
 * Shows one user message as a card with attachment chips, text, an action bar and, while a task is
 * linked to it, a live task panel. The chips are built once, whereas text and panel are updated in
 * place through setMessage() and the task manager's change signal. The bar and the context menu
 * lead to the same small methods, which act on the stored message.
 */
#include "views/chat/ChatUserBubble.h"

#include "services/jobs/AgentTaskManager.h"
#include "theme/StudioFonts.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/chat/ChatAttachmentChips.h"
#include "views/chat/ChatBubbleActionBar.h"
#include "views/chat/ChatBubbleActions.h"
#include "views/chat/ChatBubbleRules.h"
#include "views/chat/ChatPanelController.h"
#include "views/common/SelectableTextView.h"

#include <QAction>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

ChatUserBubble::ChatUserBubble(ChatBubbleContext context, const ChatMessage& message, QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_message(message)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    column->setAlignment(Qt::AlignTop);

    // Without attachments neither the scroller nor the chips are made, and attachmentChips() stays
    // null.
    if (!m_message.attachments.isEmpty()) {
        m_chipScroller = new QScrollArea(this);
        m_chipScroller->setFrameShape(QFrame::NoFrame);
        m_chipScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_chipScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_chipScroller->setWidgetResizable(true);
        m_chipScroller->viewport()->setAutoFillBackground(false);
        m_chips = new ChatAttachmentChips(m_message.attachments);
        m_chipScroller->setWidget(m_chips);
        // The scroll area fills its page by default; the chips sit on the bubble itself.
        m_chips->setAutoFillBackground(false);
        // Both scroll bars are off, so the height is fixed to what the chips ask for; otherwise
        // the lower part of a chip could be cut off with no bar to show it.
        m_chipScroller->setFixedHeight(m_chips->sizeHint().height());
        column->addWidget(m_chipScroller);
    }

    m_text = new SelectableTextView(SelectableTextView::Wrap::widgetWidth, 0, this);
    m_text->setFont(StudioFonts::system(14.5));
    m_text->setTextColor(StudioTheme::primaryText());
    m_text->setLineSpacing(5);
    // The bubble's own menu stands for the whole message.
    m_text->setContextMenuPolicy(Qt::NoContextMenu);
    column->addWidget(m_text);
    applyText();

    // The signal does not say which task changed, so the link is looked up afresh each time. The
    // direct call after it covers a task that already exists.
    connect(&m_context.tasks, &AgentTaskManager::tasksChanged, this, &ChatUserBubble::refreshTask);
    refreshTask();

    ChatBubbleActionBar::Actions actions;
    // The callbacks read m_message when they run, not now, so after setMessage() they act on the
    // new state. The bar is a child of the bubble, which keeps the captured pointer valid while
    // the bar exists.
    actions.onCopy = [this] { copy(); };
    actions.onEdit = [this] { edit(); };
    actions.onReapply = [this] { reapply(); };
    actions.onDelete = [this] { remove(); };
    m_actionBar = new ChatBubbleActionBar(true, true, std::move(actions), this);
    // The bar is not in the column: it floats over the card, so its size, stacking and position
    // are set by hand.
    m_actionBar->adjustSize();
    m_actionBar->raise();
    // The text and the chips begin below the bar.
    QMargins margins = column->contentsMargins();
    // The larger of the two wins: a reserved top of 30 would replace the margin of 14, while one
    // of 10 would leave it at 14.
    margins.setTop(std::max(margins.top(), m_actionBar->reservedTop()));
    column->setContentsMargins(margins);
    buildContextMenu();
}

bool ChatUserBubble::setMessage(const ChatMessage& message)
{
    // The chips cannot be changed after construction, so other attachments need a new row. The
    // check comes before any assignment, and a refused message leaves the bubble as it was.
    if (message.id != m_message.id || message.attachments != m_message.attachments)
        return false;
    m_message = message;
    applyText();
    refreshTask();
    return true;
}

void ChatUserBubble::buildContextMenu()
{
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // Takes a member function or a lambda. The action belongs to the bubble, and adding it to the
    // widget's own action list is what puts it in the menu, in the order of these calls.
    auto add = [this](const QString& title, auto action) {
        auto* item = new QAction(title, this);
        connect(item, &QAction::triggered, this, action);
        addAction(item);
        return item;
    };
    add(QStringLiteral("Copy"), &ChatUserBubble::copy);
    add(QStringLiteral("Reapply"), &ChatUserBubble::reapply);
    add(QStringLiteral("Edit"), &ChatUserBubble::edit);
    // The edit starts now; the send follows on a later turn of the event loop.
    add(QStringLiteral("Edit & Reapply"), [this] { m_context.controller.editAndReapply(m_message); });
    QAction* deletion = add(QStringLiteral("Delete"), &ChatUserBubble::remove);
    deletion->setObjectName(QStringLiteral("destructive"));
}

void ChatUserBubble::copy() { ChatBubbleActions::copyMessage(m_message); }
void ChatUserBubble::edit() { m_context.controller.startEditingMessage(m_message); }
void ChatUserBubble::reapply() { m_context.controller.reapplyUserMessage(m_message.id); }
void ChatUserBubble::remove() { ChatBubbleActions::deleteMessageSoon(m_context.live, m_context.chatPanel, m_message); }

void ChatUserBubble::applyText()
{
    m_text->setContent(m_message.text);
    // A message with attachments only hides its text view, so the column keeps no empty line or
    // spacing for it.
    m_text->setVisible(!m_message.text.isEmpty());
}

void ChatUserBubble::refreshTask()
{
    // Three outcomes follow: no task leaves no panel, the same task updates its panel, and another
    // task gets a new one. If the panel shows task A and the link now leads to B, A's panel is
    // dropped and B's is built in the same call.
    const std::optional<AgentTaskManager::ManagedTask> task =
        ChatBubbleRules::linkedTask(m_context.tasks, m_message);
    if (m_taskPanel && (!task || task->id != m_taskID)) {
        // Later: this may run inside a signal the panel's own rows sent.
        m_taskPanel->hide();
        m_taskPanel->deleteLater();
        // Cleared at once although the widget lives until the event loop deletes it, so the code
        // below and taskPanel() no longer see the old panel.
        m_taskPanel = nullptr;
        m_taskID = QUuid();
    }
    if (!task)
        return;
    const DerozuLiveChatPanelInputs inputs = ChatBubbleRules::liveTaskInputs(*task);
    if (m_taskPanel) {
        // The panel keeps the expansion binding it was made with; only its inputs are replaced.
        m_taskPanel->setInputs(inputs);
        return;
    }
    DerozuLiveChatPanel::Binding expanded;
    if (m_context.taskExpanded) {
        expanded = m_context.taskExpanded(task->id, task->thinkingExpanded);
    } else {
        // Standing alone: the bubble remembers the expansion itself.
        auto state = std::make_shared<bool>(task->thinkingExpanded);
        // Both lambdas hold the same flag, so a value stored through the second is what the first
        // returns next. The flag lives as long as either of them.
        expanded = {[state] { return *state; }, [state](bool value) { *state = value; }};
    }
    m_taskID = task->id;
    m_taskPanel = new DerozuLiveChatPanel(inputs, std::move(expanded), this);
    // The cast relies on the constructor having installed a vertical box layout. The panel is
    // appended, so it lands below the text.
    static_cast<QVBoxLayout*>(layout())->addWidget(m_taskPanel);
}

void ChatUserBubble::placeActionBar()
{
    // Measured from the right edge, so it must be redone whenever the width changes. In a bubble
    // 400 wide, a bar of 90 with an inset of 6 would start at x 304.
    m_actionBar->move(width() - m_actionBar->width() - kActionInset, kActionInset);
}

void ChatUserBubble::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeActionBar();
}

void ChatUserBubble::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    StudioStyle::paintCard(painter, rect(), 12, StudioTheme::chatUserBg(), StudioTheme::border());
}
