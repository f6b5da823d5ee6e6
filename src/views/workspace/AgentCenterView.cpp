/*
 * Builds the agent chat panel and places its status column and chat by hand. The constructor
 * creates the fixed frame first, then the controller, and then the transcript and footer that
 * depend on it, which go into slots made by buildChatColumn. Width changes from the divider travel
 * through the preferences, whose signal leads back to layoutColumns; that method also runs on each
 * resize of the row and on each change of the over-chat flag. Engine signals refresh the project
 * bar or are passed on as messagesRendered, which wakes the controller's failure watch.
 */
#include "views/workspace/AgentCenterView.h"


#include "services/chat/ChatSessionStore.h"
#include "services/dictation/SpeechRecognitionService.h"
#include "services/engine/live/ChatPanelActions.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/sessions/ChatHistoryCommands.h"
#include "services/foundation/StudioPreferences.h"
#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"
#include "views/agent/TaskQueuePanelView.h"
#include "views/agent/WorkingTasksBar.h"
#include "views/chat/ChatEngineGateway.h"
#include "views/chat/ChatBubbleFactory.h"
#include "views/chat/ChatComposer.h"
#include "views/chat/ChatFooterDeck.h"
#include "views/chat/ChatPanelController.h"
#include "views/chat/ChatPanelHeader.h"
#include "views/chat/ChatPanelText.h"
#include "views/chat/ChatProjectContextBar.h"
#include "views/chat/ChatStatusColumn.h"
#include "views/chat/ChatStatusStrip.h"
#include "views/chat/ChatTranscriptView.h"
#include "views/common/CopyToolbarButton.h"
#include "views/common/PanelResizeHandle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// No open folder gives nullopt rather than an empty path, so the context bar can tell the two
// apart.
std::optional<QString> agentCenterWorkspacePath(const WorkspaceStore& workspace)
{
    const std::optional<QUrl> root = workspace.rootURL();
    if (!root)
        return std::nullopt;
    return root->toLocalFile();
}

// The transcript's ground while its owner has put nothing there.
class AgentCenterTranscriptGround : public QWidget {
public:
    explicit AgentCenterTranscriptGround(QWidget* parent)
        : QWidget(parent)
    {
        // Qt does not erase behind an opaque widget, so paintEvent has to fill the whole
        // rectangle.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), StudioTheme::chatTranscriptGround());
    }
};

// The row of the status column and the chat, which the panel places by hand: as high as
// the taller of the two needs, so that the panel's frame never squeezes the composer.
class AgentCenterRow : public QWidget {
public:
    using QWidget::QWidget;
    // Guarded pointers: a child that has been deleted reads as null and is skipped in the
    // measurement.
    QList<QPointer<QWidget>> measured;

    QSize minimumSizeHint() const override
    {
        int height = 0;
        // isHidden asks whether a child was hidden explicitly, so the children also count before
        // the window is first shown, while a folded status column adds nothing.
        for (const QPointer<QWidget>& child : measured)
            if (child && !child->isHidden())
                height = std::max(height, child->minimumSizeHint().height());
        // The width stays 0 because a narrow row is handled by folding the status column, not by
        // forcing the panel wider.
        return {0, height};
    }
    QSize sizeHint() const override { return minimumSizeHint(); }
};

} // namespace

AgentCenterView::AgentCenterView(const AgentViewParts& agent, WorkspaceStore& workspace, ModelRegistry& registry,
                                 StudioPreferences& prefs, QWidget* parent)
    : QWidget(parent)
    , m_agent(agent)
    , m_workspace(workspace)
    , m_prefs(prefs)
{
    // Its paint covers it: what lies under it is not painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);

    m_header = new ChatPanelHeader(agent.live, agent.runs, agent.sessions, workspace, registry, this);
    frame->addWidget(m_header);
    frame->addWidget(ChatPanelText::divider(Qt::Horizontal, this));

    // The callback keeps this pointer, so the store must outlive the context bar.
    WorkspaceStore* store = &workspace;
    m_contextBar = new ChatProjectContextBar(std::nullopt, QString(), std::nullopt, [store] { store->pickFolder(); },
                                             this);
    frame->addWidget(m_contextBar);

    auto* row = new AgentCenterRow(this);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_row = row;
    m_statusColumn = new ChatStatusColumn(agent.live, agent.runs, agent.missions, prefs, agent.todoQueue, m_row);
    // Its own ground, so that shown over the chat it hides what lies under it.
    m_statusColumn->setAutoFillBackground(true);
    QPalette statusPalette = m_statusColumn->palette();
    statusPalette.setColor(QPalette::Window, StudioTheme::sidebar());
    m_statusColumn->setPalette(statusPalette);
    // The handle reads the width the column really has but writes to the preference. The column
    // moves when agentStatusColumnWidthChanged calls layoutColumns, so a drag and any other change
    // of the preference take the same path.
    m_statusDivider = new PanelResizeHandle(
        PanelResizeHandle::Edge::leading,
        {[this] { return double(m_statusColumn->width()); }, [this](double v) { m_prefs.setAgentStatusColumnWidth(v); }},
        statusColumnMinWidth, statusColumnMaxWidth, m_row);
    // A drag widens the column only as far as the chat keeps its room beside it.
    m_statusDivider->setMaxWidthSource([this] {
        // In a row 1000 wide, the column may grow to 400 less the divider's thickness. The clamp
        // keeps the limit within 240 to 720 for very narrow or wide rows.
        const double room = m_row->width() - PanelResizeHandle::thickness - chatRoomWidth;
        return std::clamp(room, statusColumnMinWidth, statusColumnMaxWidth);
    });
    m_statusStrip = new ChatStatusStrip(m_row);
    // The strip gets the current marks by hand here, as marksChanged reports later changes alone.
    m_statusStrip->setMarks(m_statusColumn->marks());
    connect(m_statusColumn, &ChatStatusColumn::marksChanged, m_statusStrip,
            [this] { m_statusStrip->setMarks(m_statusColumn->marks()); });
    connect(m_statusStrip, &ChatStatusStrip::toggleRequested, this, [this] { setStatusOverChat(!m_statusOverChat); });
    m_chatColumn = buildChatColumn();
    m_statusOverChatEdge = ChatPanelText::divider(Qt::Vertical, m_row);
    // The row can be given its children to measure once both columns exist; until then its minimum
    // height is 0.
    row->measured = {m_chatColumn, m_statusColumn};
    // The row has no layout of its own, so its resize and layout request events are caught in
    // eventFilter and answered there.
    m_row->installEventFilter(this);
    frame->addWidget(m_row, 1);

    // Needs buildChatColumn to have run: the bar is a child of the chat column and keeps clear of
    // the footer deck made there.
    m_workingTasks = new WorkingTasksBar(agent.live, agent.runs, m_chatColumn);
    // Over the transcript: the composer below stays free to type in.
    m_workingTasks->keepClearOf(m_footerDeck);

    connect(&m_prefs, &StudioPreferences::agentStatusColumnWidthChanged, this, &AgentCenterView::layoutColumns);
    connect(&m_agent.live, &LiveState::activeChatProjectPathChanged, this, &AgentCenterView::refreshContextBar);
    connect(&m_agent.live, &LiveState::currentSessionIDChanged, this, &AgentCenterView::refreshContextBar);
    connect(&m_agent.sessions.sessionStore(), &ChatSessionStore::indexChanged, this, &AgentCenterView::refreshContextBar);
    connect(&m_workspace, &WorkspaceStore::rootURLChanged, this, &AgentCenterView::refreshContextBar);
    connect(&m_agent.live, &LiveState::messagesChanged, this, &AgentCenterView::messagesRendered);
    connect(&m_agent.live, &LiveState::statusLineChanged, this, &AgentCenterView::messagesRendered);

    // The controller comes before the transcript and the composer, as both are handed a reference
    // to it.
    m_controller = new ChatPanelController(agent.chatGateway(), workspace, registry, prefs, this);
    connect(this, &AgentCenterView::messagesRendered, m_controller, &ChatPanelController::watchForFailuresSoon);
    setTranscriptWidget(buildTranscript(workspace));
    m_composer =
        new ChatComposer(agent.live, agent.runs, agent.sessions, agent.chatPanel, registry, prefs, *m_controller);
    setFooterWidget(
        new ChatFooterDeck(agent.live, agent.runs, registry, prefs, agent.todoQueue, *m_controller, m_composer));
    // The first layout waits for the footer, because layoutColumns also decides whether the
    // footer's to-do row is shown.
    layoutColumns();
    refreshContextBar();
}

AgentCenterView::~AgentCenterView() = default;

// Null once setTranscriptWidget has deleted the built transcript; the guarded pointer clears
// itself.
ChatTranscriptView* AgentCenterView::transcript() const
{
    return m_transcriptView.data();
}

ChatComposer* AgentCenterView::composer() const
{
    return m_composer.data();
}

// Null when the composer is gone, for example after the footer that holds it was replaced.
ComposerAttachmentTiles* AgentCenterView::attachmentTiles() const
{
    return m_composer ? m_composer->attachmentTiles() : nullptr;
}

QWidget* AgentCenterView::buildTranscript(WorkspaceStore& workspace)
{
    // Both row callbacks below share this one factory, and it lives as long as either of them
    // does.
    auto bubbles = std::make_shared<const ChatBubbleFactory>(ChatBubbleContext{
        m_agent.live, m_agent.runs, m_agent.chatPanel, m_agent.tasks, workspace, *m_controller,
        [this](const QUuid& taskID, bool fallback) {
            // The expansion state is kept in the panel and not in the bubble, so a bubble made
            // anew for the same task finds it again.
            const BoolBinding binding = taskExpandedBinding(taskID, fallback);
            return DerozuLiveChatPanel::Binding{binding.get, binding.set};
        }});
    ChatTranscriptRowFactory rows{
        [bubbles](const ChatMessage& message, QWidget* parent) { return bubbles->make(message, parent); },
        [bubbles](QWidget* row, const ChatMessage& message) { return bubbles->update(row, message); }};
    const LiveState* live = &m_agent.live;
    ChatPanelActions* chatPanel = &m_agent.chatPanel;
    // Reads come from the live state and writes go through the panel's actions, since the view has
    // the live state as const.
    DerozuLiveChatPanel::Binding thinkingExpanded{[live] { return live->thinkingExpanded(); },
                                                  [chatPanel](bool expanded) { chatPanel->expandThinking(expanded); }};
    m_transcriptView = new ChatTranscriptView(m_agent.live, m_agent.runs, m_agent.todoQueue, std::move(rows),
                                              std::move(thinkingExpanded));
    return m_transcriptView;
}

// Leaves behind two empty slots, for the transcript and the footer, which must exist before
// setTranscriptWidget or setFooterWidget is called.
QWidget* AgentCenterView::buildChatColumn()
{
    auto* column = new QWidget(m_row);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* title = new QHBoxLayout;
    title->setContentsMargins(14, 10, 14, 6);
    m_chatTitle = ChatPanelText::label(tr("CHAT"), StudioFonts::caption(QFont::Bold), StudioTheme::muted(), column);
    title->addWidget(m_chatTitle, 0, Qt::AlignVCenter);
    title->addStretch(1);
    ChatPanelActions* chatPanel = &m_agent.chatPanel;
    m_copyChat = new CopyToolbarButton(tr("Copy chat"), [chatPanel] { chatPanel->copyChatToPasteboard(); }, column);
    title->addWidget(m_copyChat, 0, Qt::AlignVCenter);
    stack->addLayout(title);

    m_transcriptGround = new AgentCenterTranscriptGround(column);
    m_transcriptSlot = new QVBoxLayout(m_transcriptGround);
    m_transcriptSlot->setContentsMargins(0, 0, 0, 0);
    m_transcriptSlot->setSpacing(0);
    // The stretch of 1 gives the transcript all spare height; the title and the footer deck keep
    // what they need.
    stack->addWidget(m_transcriptGround, 1);

    m_footerDeck = new QWidget(column);
    auto* deck = new QVBoxLayout(m_footerDeck);
    deck->setContentsMargins(0, 0, 0, 0);
    deck->setSpacing(0);
    deck->addWidget(ChatPanelText::divider(Qt::Horizontal, m_footerDeck));
    m_footerSlot = new QVBoxLayout;
    m_footerSlot->setContentsMargins(12, 8, 12, 12);
    m_footerSlot->setSpacing(8);
    deck->addLayout(m_footerSlot);
    // Hidden until a footer is set, so that the deck's divider and margins take no room while it
    // is empty.
    m_footerDeck->hide();
    stack->addWidget(m_footerDeck);
    return column;
}

void AgentCenterView::setTranscriptWidget(QWidget* widget)
{
    // Deleting null does nothing, and a deleted widget leaves its layout by itself. The new widget
    // must not be the one already in place, which is gone after this line.
    delete m_transcript;
    m_transcript = widget;
    if (widget)
        m_transcriptSlot->addWidget(widget);
}

void AgentCenterView::setFooterWidget(QWidget* widget)
{
    delete m_footer;
    m_footer = widget;
    if (widget)
        m_footerSlot->addWidget(widget);
    // The whole deck follows the slot, so its divider goes together with the footer.
    m_footerDeck->setVisible(widget != nullptr);
}

AgentCenterView::BoolBinding AgentCenterView::taskExpandedBinding(const QUuid& id, bool fallback)
{
    // The id and the fallback are copied, while the state is looked up at each call; a value
    // written through one binding is seen by every other binding for that id.
    return {[this, id, fallback] { return taskExpanded(id, fallback); },
            [this, id](bool expanded) { setTaskExpanded(id, expanded); }};
}

void AgentCenterView::refreshContextBar()
{
    m_contextBar->setFields(m_agent.live.activeChatProjectPath(), m_agent.sessions.currentSessionTitle(),
                            agentCenterWorkspacePath(m_workspace));
}

void AgentCenterView::setStatusOverChat(bool shown)
{
    if (shown == m_statusOverChat)
        return;
    // While the column is unfolded, layoutColumns clears this flag again at once, so showing it
    // over the chat takes effect in the folded state alone.
    m_statusOverChat = shown;
    layoutColumns();
}

// Computes the split anew from the row's size and the stored width, then sets visibility and
// geometry for both states. The stored width is read here and not written, so folding does not
// lose it.
void AgentCenterView::layoutColumns()
{
    const int w = m_row->width();
    const int h = m_row->height();
    m_split = AgentColumnSplit::of(w, m_prefs.agentStatusColumnWidth());
    // A column wide enough to unfold forgets that it was shown over the chat.
    if (!m_split.statusFolded)
        m_statusOverChat = false;
    const int divider = PanelResizeHandle::thickness;
    const bool folded = m_split.statusFolded;
    // The chat starts right after the strip when folded, at x = 36, as no divider stands between
    // them.
    const int chatX = folded ? m_split.statusWidth : m_split.statusWidth + divider;

    // The cast gives null for an empty slot or a footer of another kind, and the deck may have no
    // to-do panel. The panel's parent is switched, so the row around it goes too.
    if (auto* deck = qobject_cast<ChatFooterDeck*>(m_footer.data()); deck && deck->todoPanel())
        deck->todoPanel()->parentWidget()->setVisible(h >= todoRowRoomHeight);
    m_statusStrip->setVisible(folded);
    // Comes after the flag may have been cleared above, so the strip shows the final state.
    m_statusStrip->setColumnShown(m_statusOverChat);
    m_statusDivider->setVisible(!folded);
    m_chatColumn->setGeometry(chatX, 0, std::max(0, w - chatX), h);
    if (!folded) {
        m_statusColumn->setGeometry(0, 0, m_split.statusWidth, h);
        m_statusDivider->setGeometry(m_split.statusWidth, 0, divider, h);
        m_statusColumn->show();
        m_statusOverChatEdge->hide();
        return;
    }
    m_statusStrip->setGeometry(0, 0, m_split.statusWidth, h);
    m_statusColumn->setVisible(m_statusOverChat);
    m_statusOverChatEdge->setVisible(m_statusOverChat);
    if (m_statusOverChat) {
        // Worked out again from the preference, because the split's statusWidth is the strip's 36
        // while folded.
        const int wished = std::clamp(int(std::lround(m_prefs.agentStatusColumnWidth())), int(statusColumnMinWidth),
                                      int(statusColumnMaxWidth));
        // In a row 200 wide the chat has 164, so even the minimum of 240 is cut to 164 and the
        // column ends at the row's edge.
        const int shown = std::min(wished, m_split.chatWidth);
        m_statusColumn->setGeometry(chatX, 0, shown, h);
        m_statusOverChatEdge->setGeometry(chatX + shown, 0, 1, h);
        // The column was created before the chat column and would lie beneath it; raising it and
        // its edge puts them on top.
        m_statusColumn->raise();
        m_statusOverChatEdge->raise();
    }
}

bool AgentCenterView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_row && event->type() == QEvent::Resize)
        layoutColumns();
    // A column's needs changed: the row's own minimum follows them.
    if (watched == m_row && event->type() == QEvent::LayoutRequest)
        m_row->updateGeometry();
    // The event is passed on after the work above, so the row still handles it itself.
    return QWidget::eventFilter(watched, event);
}

void AgentCenterView::paintEvent(QPaintEvent*)
{
    // The opaque attribute set in the constructor relies on this fill covering the whole panel.
    QPainter(this).fillRect(rect(), StudioTheme::sidebar());
}
