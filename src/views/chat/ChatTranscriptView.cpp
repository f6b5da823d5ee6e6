/*
 * Keeps a scrolling column of message rows in step with the live engine state. Signals from the
 * engine and the queue ask for a later pass, in which sync() updates the rows, refreshes the live
 * run panel and compares a new snapshot with m_watched to decide on a scroll. The row stack holds
 * the rows and the panel, so lookups here pass through to it. Scrolls asked by a caller and by a
 * pass both go through scrollChatToBottom(), which records and announces their kind.
 */
#include "views/chat/ChatTranscriptView.h"

#include "services/engine/live/LiveState.h"
#include "services/engine/runs/RunCommands.h"
#include "services/jobs/UserTaskQueue.h"
#include "theme/StudioTheme.h"
#include "views/chat/ChatLiveRunInputs.h"
#include "views/chat/ChatTranscriptRowStack.h"
#include "views/common/SlimScrollBar.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// A 1-point rule along one edge of the scroll view; it lets clicks through.
class TranscriptEdgeLine : public QWidget {
public:
    explicit TranscriptEdgeLine(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), StudioTheme::border());
    }
};

} // namespace

// The engine state, the run commands and the queue are kept as references and read again on later
// passes, so they must outlive the view.
ChatTranscriptView::ChatTranscriptView(const LiveState& live, const RunCommands& runs, const UserTaskQueue& queue, ChatTranscriptRowFactory rows,
                                       DerozuLiveChatPanel::Binding thinkingExpanded, QWidget* parent)
    : QWidget(parent)
    , m_live(live)
    , m_runs(runs)
    , m_queue(queue)
    , m_thinkingExpanded(std::move(thinkingExpanded))
{
    setMinimumHeight(100);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // It paints its whole ground: the column under it is not painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    auto* layout = new QVBoxLayout(this);
    // The edge rules sit in these rows, beside the scroll view and not over it: content
    // scrolled under nothing is moved on screen instead of painted again.
    layout->setContentsMargins(0, 1, 0, 1);
    layout->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SlimScrollBar::apply(m_scroll->verticalScrollBar());
    // The view and its rows paint the ground; the scroll area lets it show through.
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_scroll);

    m_stack = new ChatTranscriptRowStack(*m_scroll, std::move(rows));
    m_animation = m_stack->animation();

    m_topEdge = new TranscriptEdgeLine(this);
    m_bottomEdge = new TranscriptEdgeLine(this);

    // The starting snapshot is taken before the signals are connected, so the first pass compares
    // against what the view was built with. What was already there causes no scroll; the first
    // show takes care of that.
    m_watched = ChatTranscriptWatch::of(live);
    m_stack->setMessages(live.messages());
    updateLivePanel();

    // Only this signal marks the rows as dirty. The other signals leave the flag alone, so their
    // passes skip handing the whole message list to the stack.
    connect(&live, &LiveState::messagesChanged, this, [this] {
        m_messagesDirty = true;
        scheduleSync();
    });
    // The loop works only while these signals share one member pointer type; a signal with other
    // parameters needs its own connect. Some of them, such as thoughtHeaderSecondsChanged, are not
    // in the snapshot: they refresh the panel but scroll nothing by themselves.
    for (auto signal : {&LiveState::isRunningChanged, &LiveState::thinkingLinesChanged,
                        &LiveState::traceEventsChanged, &LiveState::exploredSummaryLineChanged,
                        &LiveState::thoughtHeaderSecondsChanged, &LiveState::plannedNextStepChanged,
                        &LiveState::researchPreviewChanged, &LiveState::workingTasksChanged,
                        &LiveState::compactLiveStatusChanged, &LiveState::thinkingStartedAtChanged,
                        &LiveState::chatScrollTickChanged})
        connect(&live, signal, this, &ChatTranscriptView::scheduleSync);
    connect(&queue, &UserTaskQueue::itemsChanged, this, &ChatTranscriptView::scheduleSync);
    // Expansion goes straight to the panel without a pass, so folding or unfolding the thinking
    // lines does not by itself scroll the chat.
    connect(&live, &LiveState::thinkingExpandedChanged, this, [this] {
        if (DerozuLiveChatPanel* panel = liveRunPanel())
            panel->refreshExpanded();
    });
}

ChatTranscriptView::~ChatTranscriptView() = default;

void ChatTranscriptView::scrollChatToBottom(bool animated)
{
    m_lastScroll = animated ? ChatTranscriptScroll::animated : ChatTranscriptScroll::instant;
    m_stack->scrollToBottom(animated);
    Q_EMIT scrolledToBottom(m_lastScroll);
}

DerozuLiveChatPanel* ChatTranscriptView::liveRunPanel() const
{
    // Null when there is no live row, and also when the live row is some other kind of widget.
    return qobject_cast<DerozuLiveChatPanel*>(m_stack->liveRow());
}

QList<QUuid> ChatTranscriptView::rowIDs() const
{
    return m_stack->rowIDs();
}

QWidget* ChatTranscriptView::rowWidget(const QUuid& messageID) const
{
    return m_stack->rowWidget(messageID);
}

qsizetype ChatTranscriptView::builtRowCount() const
{
    return m_stack->builtRowCount();
}

bool ChatTranscriptView::isSyncPending() const
{
    return m_syncLater.isPending() || m_stack->isBuilding();
}

void ChatTranscriptView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show goes to the bottom. A later show, after the view was hidden, asks for no
    // scroll.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    scrollChatToBottom(false);
}

void ChatTranscriptView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The rules are outside the layout and are placed by hand in the rows its margins leave free.
    // At a height of 400 they lie at y 0 and y 399, and the scroll area takes 1 to 398.
    m_topEdge->setGeometry(0, 0, width(), 1);
    m_bottomEdge->setGeometry(0, height() - 1, width(), 1);
}

void ChatTranscriptView::paintEvent(QPaintEvent* event)
{
    // The opaque paint attribute stops Qt from erasing the background first, so every pixel of the
    // exposed area has to be filled here.
    QPainter(this).fillRect(event->rect(), StudioTheme::chatTranscriptGround());
}

// The engine often changes several members in one go (a new message and the run flag,
// a line and the status), and a fast run takes several steps a frame; one pass a frame
// after them rebuilds and scrolls once.
void ChatTranscriptView::scheduleSync()
{
    m_syncLater.request();
}

void ChatTranscriptView::sync()
{
    // The flag is cleared before the rows are set, so a message change reported during that call
    // marks the next pass instead of being lost.
    if (m_messagesDirty) {
        m_messagesDirty = false;
        m_stack->setMessages(m_live.messages());
    }
    updateLivePanel();

    // The comparison comes after the rows and the panel are up to date, so the scroll aims at the
    // end of the new content.
    const ChatTranscriptWatch now = ChatTranscriptWatch::of(m_live);
    const ChatTranscriptScroll due = ChatTranscriptTriggers::scrollFor(m_watched, now);
    // Replaced even when no scroll is due, and before the scroll signal goes out, so that no
    // change is counted twice.
    m_watched = now;
    if (due != ChatTranscriptScroll::none)
        scrollChatToBottom(due == ChatTranscriptScroll::animated);
}

void ChatTranscriptView::updateLivePanel()
{
    DerozuLiveChatPanel* panel = liveRunPanel();
    // A run that has nothing to show loses its row altogether, while a panel that merely draws
    // nothing is kept and hidden further down.
    if (!ChatLiveRunInputs::isShown(m_live)) {
        if (panel)
            m_stack->setLiveRow(nullptr);
        return;
    }
    const DerozuLiveChatPanelInputs inputs = ChatLiveRunInputs::inputs(m_live, m_runs, m_queue);
    if (!panel) {
        // Made without a parent and handed to the stack. No pointer is kept here; later passes
        // find the panel again through liveRunPanel().
        panel = new DerozuLiveChatPanel(inputs, m_thinkingExpanded);
        panel->setObjectName(QStringLiteral("derozu-live-thought"));
        m_stack->setLiveRow(panel);
    } else {
        panel->setInputs(inputs);
    }
    panel->setVisible(panel->isDrawn());
    // New inputs or a change of visibility can alter the height of the live row, so the stack is
    // refreshed after both.
    m_stack->refresh();
}
