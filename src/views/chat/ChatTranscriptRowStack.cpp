#include "views/chat/ChatTranscriptRowStack.h"

#include "theme/StudioTheme.h"
#include "views/common/LazyRowColumn.h"

#include <QEasingCurve>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace {

// The curve of a standard ease-out: fast at first, settling gently on the end.
QEasingCurve transcriptEaseOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

// Rounds of build-measure-place before the stack accepts what it has: estimates that
// are far off can need a few, and a row that keeps changing size must not spin.
constexpr int transcriptSettleRounds = 8;

} // namespace

ChatTranscriptRowStack::ChatTranscriptRowStack(QScrollArea& scroll, ChatTranscriptRowFactory rows)
    : m_scroll(scroll)
    , m_rows(std::move(rows))
{
    m_scroll.setWidgetResizable(false);
    m_scroll.setWidget(this);
    // The stack paints the transcript's ground itself (the scroll area would fill its
    // widget with the palette's), opaque, and its rows stay where they are when it grows at
    // its end: a scroll then moves what is on screen and paints only what came into view.
    // (While part of the view already waits to be painted, as the live block does in a
    // run, Qt paints the view whole instead.)
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StaticContents);
    m_scroll.viewport()->installEventFilter(this);

    QScrollBar* bar = m_scroll.verticalScrollBar();
    m_animation = new QPropertyAnimation(bar, "value", this);
    m_animation->setDuration(ChatTranscriptView::scrollAnimationMs);
    m_animation->setEasingCurve(transcriptEaseOut());

    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        // The user who scrolls back down to the end is held there again, as the
        // bottom anchor would.
        if (!m_busy && value == bar->maximum() && m_animation->state() != QAbstractAnimation::Running)
            m_pinnedToBottom = true;
        refresh();
    });
    // Only the user's own scrolling (wheel, drag, keys, clicks on the bar) lets go of
    // the bottom; the stack's own moves go through setValue and trigger no action.
    connect(bar, &QScrollBar::actionTriggered, this, [this](int) {
        m_pinnedToBottom = false;
        m_animation->stop();
    });
}

void ChatTranscriptRowStack::setMessages(const QList<ChatMessage>& messages)
{
    // Most changes touch one end: a reply streams or is appended at the back, older
    // messages of a reopened chat go in front. The rows whose ids line up from either
    // end keep their slots at once; only those between are paired up by id.
    const qsizetype oldCount = m_slots.size();
    const qsizetype newCount = messages.size();
    const qsizetype shorter = std::min(oldCount, newCount);
    qsizetype front = 0;
    while (front < shorter && m_slots[front].message.id == messages[front].id)
        ++front;
    qsizetype back = 0;
    while (back < shorter - front && m_slots[oldCount - 1 - back].message.id == messages[newCount - 1 - back].id)
        ++back;
    const qsizetype oldMiddleEnd = oldCount - back;
    const qsizetype newMiddleEnd = newCount - back;

    // Older messages of a reopened chat arriving in front of all the shown ones: the
    // shown rows keep their places and only the new ones are made, so a long chat handed
    // in a slice at a time costs each slice, not the whole chat again.
    if (front == 0 && back == oldCount && newCount > oldCount) {
        const qsizetype added = newCount - oldCount;
        for (qsizetype i = 0; i < oldCount; ++i)
            takeMessage(m_slots[i], messages[added + i]);
        for (qsizetype i = added - 1; i >= 0; --i) {
            Slot slot;
            slot.message = messages[i];
            slot.height = estimatedHeight(messages[i]);
            m_slots.prepend(std::move(slot));
        }
        refresh();
        return;
    }

    QList<Slot> next;
    next.reserve(newCount);
    for (qsizetype i = 0; i < front; ++i)
        next.append(keep(std::move(m_slots[i]), messages[i]));

    // Several rows may share an id; they pair up with the old rows of that id in order.
    QHash<QUuid, QList<qsizetype>> oldByID;
    oldByID.reserve(oldMiddleEnd - front);
    for (qsizetype i = front; i < oldMiddleEnd; ++i)
        oldByID[m_slots[i].message.id].append(i);
    QHash<QUuid, qsizetype> taken;
    QList<bool> kept(oldMiddleEnd - front, false);
    for (qsizetype i = front; i < newMiddleEnd; ++i) {
        const ChatMessage& message = messages[i];
        const auto found = oldByID.constFind(message.id);
        qsizetype used = found == oldByID.cend() ? 0 : taken.value(message.id);
        if (found == oldByID.cend() || used >= found->size()) {
            Slot slot;
            slot.message = message;
            slot.height = estimatedHeight(message);
            next.append(std::move(slot));
            continue;
        }
        const qsizetype index = found->at(used);
        taken.insert(message.id, used + 1);
        kept[index - front] = true;
        next.append(keep(std::move(m_slots[index]), message));
    }
    for (qsizetype i = front; i < oldMiddleEnd; ++i) {
        if (!kept[i - front])
            drop(m_slots[i]);
    }

    for (qsizetype k = back; k > 0; --k)
        next.append(keep(std::move(m_slots[oldCount - k]), messages[newCount - k]));
    m_slots = std::move(next);
    refresh();
}

ChatTranscriptRowStack::Slot ChatTranscriptRowStack::keep(Slot slot, const ChatMessage& message)
{
    takeMessage(slot, message);
    return slot;
}

void ChatTranscriptRowStack::takeMessage(Slot& slot, const ChatMessage& message)
{
    if (slot.message == message)
        return;
    slot.message = message;
    if (slot.widget && !(m_rows.update && m_rows.update(slot.widget, message)))
        drop(slot);
}

void ChatTranscriptRowStack::setLiveRow(QWidget* row)
{
    if (m_live == row)
        return;
    if (m_live) {
        m_live->hide();
        m_live->deleteLater();
    }
    m_live = row;
    if (row)
        row->setParent(this);
    refresh();
}

void ChatTranscriptRowStack::scrollToBottom(bool animated)
{
    m_pinnedToBottom = true;
    m_animation->stop();
    refresh();
    QScrollBar* bar = m_scroll.verticalScrollBar();
    if (!animated) {
        bar->setValue(bar->maximum());
        return;
    }
    m_animation->setStartValue(bar->value());
    m_animation->setEndValue(bar->maximum());
    m_animation->start();
}

QList<QUuid> ChatTranscriptRowStack::rowIDs() const
{
    QList<QUuid> ids;
    ids.reserve(m_slots.size());
    for (const Slot& slot : m_slots)
        ids.append(slot.message.id);
    return ids;
}

QWidget* ChatTranscriptRowStack::rowWidget(const QUuid& messageID) const
{
    for (const Slot& slot : m_slots) {
        if (slot.message.id == messageID)
            return slot.widget;
    }
    return nullptr;
}

qsizetype ChatTranscriptRowStack::builtRowCount() const
{
    return std::count_if(m_slots.cbegin(), m_slots.cend(), [](const Slot& slot) { return !slot.widget.isNull(); });
}

void ChatTranscriptRowStack::refresh()
{
    if (m_busy) {
        m_refreshAgain = true;
        return;
    }
    m_busy = true;
    startTurn();
    for (int round = 0; round < transcriptSettleRounds; ++round) {
        m_refreshAgain = false;
        relayout();
        if (!updateWindow() && !m_refreshAgain)
            break;
    }
    m_busy = false;
}

void ChatTranscriptRowStack::paintEvent(QPaintEvent* event)
{
    QPainter(this).fillRect(event->rect(), StudioTheme::chatTranscriptGround());
}

bool ChatTranscriptRowStack::event(QEvent* event)
{
    // A row whose size hint changed (a block unfolded, a bubble hid itself) asks its
    // parent to lay out again.
    if (event->type() == QEvent::LayoutRequest) {
        refresh();
        return true;
    }
    return QWidget::event(event);
}

bool ChatTranscriptRowStack::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll.viewport() && event->type() == QEvent::Resize)
        refresh();
    return QWidget::eventFilter(watched, event);
}

void ChatTranscriptRowStack::relayout()
{
    QScrollBar* bar = m_scroll.verticalScrollBar();
    const int oldValue = bar->value();
    const int viewHeight = viewportHeight();
    const int viewWidth = std::max(0, m_scroll.viewport()->width());
    const int available = std::max(0, viewWidth - 2 * padding);

    // Away from the bottom, the first row in view keeps its place on screen while rows
    // above it are built, dropped or re-measured.
    qsizetype anchorIndex = -1;
    int anchorOffset = 0;
    if (!m_pinnedToBottom) {
        for (qsizetype i = 0; i < m_slots.size(); ++i) {
            if (m_slots[i].y + m_slots[i].height > oldValue) {
                anchorIndex = i;
                anchorOffset = m_slots[i].y - oldValue;
                break;
            }
        }
    }
    // During a glide to the bottom, rows put above the place it has reached (the older
    // part of a reopened chat) move that place with them: the glide goes on over the rows
    // it was showing instead of sweeping through, and building, the new ones. Only built
    // rows know their place.
    const bool gliding = m_pinnedToBottom && m_animation->state() == QAbstractAnimation::Running;
    qsizetype glideAnchor = -1;
    int glideOffset = 0;
    for (qsizetype i = 0; gliding && i < m_slots.size(); ++i) {
        if (m_slots[i].widget && m_slots[i].y + m_slots[i].height > oldValue) {
            glideAnchor = i;
            glideOffset = m_slots[i].y - oldValue;
            break;
        }
    }

    int total = padding;
    bool first = true;
    auto place = [&](bool drawn, int height) {
        if (!drawn)
            return total;
        if (!first)
            total += spacing;
        first = false;
        const int y = total;
        total += height;
        return y;
    };
    for (Slot& slot : m_slots) {
        if (slot.widget) {
            slot.drawn = isDrawn(slot.widget);
            slot.height = measure(slot.widget, available);
        }
        slot.y = place(slot.drawn, slot.drawn ? slot.height : 0);
    }
    const bool liveDrawn = m_live && isDrawn(m_live);
    const int liveHeight = liveDrawn ? measure(m_live, available) : 0;
    m_liveY = place(liveDrawn, liveHeight);
    m_anchorY = place(true, anchorHeight);
    total += padding;

    // Content shorter than the view rests at its bottom edge.
    const int contentHeight = std::max(total, viewHeight);
    const int shift = contentHeight - total;
    resize(viewWidth, contentHeight);
    const int maximum = std::max(0, contentHeight - viewHeight);
    if (bar->maximum() != maximum)
        bar->setRange(0, maximum);

    for (Slot& slot : m_slots) {
        slot.y += shift;
        if (slot.widget)
            slot.widget->setGeometry(padding, slot.y, rowWidth(slot.widget, available), slot.height);
    }
    m_liveY += shift;
    m_anchorY += shift;
    if (liveDrawn)
        m_live->setGeometry(padding, m_liveY, rowWidth(m_live, available), liveHeight);

    if (m_pinnedToBottom) {
        if (gliding) {
            if (glideAnchor >= 0) {
                const int moved = m_slots[glideAnchor].y - glideOffset - oldValue;
                if (moved != 0) {
                    m_animation->setStartValue(m_animation->startValue().toInt() + moved);
                    bar->setValue(oldValue + moved);
                }
            }
            m_animation->setEndValue(maximum);
        } else
            bar->setValue(maximum);
    } else if (anchorIndex >= 0 && anchorIndex < m_slots.size()) {
        bar->setValue(m_slots[anchorIndex].y - anchorOffset);
    }
}

bool ChatTranscriptRowStack::updateWindow()
{
    const int value = m_scroll.verticalScrollBar()->value();
    const int viewHeight = viewportHeight();
    const int low = value - viewHeight;
    const int high = value + 2 * viewHeight;
    bool changed = false;
    // Each row to build with its distance from where the eye is: in view, from the edge
    // the view holds to (the bottom while it rests there); in the margin, from the view.
    QList<std::pair<int, qsizetype>> inView;
    QList<std::pair<int, qsizetype>> margin;
    for (qsizetype i = 0; i < m_slots.size(); ++i) {
        Slot& slot = m_slots[i];
        const int bottom = slot.y + std::max(slot.height, 1);
        const bool near = slot.y < high && bottom > low;
        if (near && !slot.widget) {
            if (slot.y < value + viewHeight && bottom > value)
                inView.append({m_pinnedToBottom ? value + viewHeight - bottom : slot.y - value, i});
            else
                margin.append({slot.y < value ? value - bottom : slot.y - value - viewHeight, i});
        } else if (!near && slot.widget) {
            drop(slot);
            changed = true;
        }
    }
    // The rows in view first, nearest first, until the turn's time is used up (one row
    // at least); then a few of the margin's. What is left waits for the next turn.
    std::sort(inView.begin(), inView.end());
    std::sort(margin.begin(), margin.end());
    for (const auto& [distance, index] : inView) {
        if (m_builtThisTurn > 0 && m_turnClock.elapsed() >= buildMsPerTurn) {
            m_moreToBuild = true;
            return changed;
        }
        build(m_slots[index]);
        ++m_builtThisTurn;
        changed = true;
    }
    for (const auto& [distance, index] : margin) {
        if (m_marginBudget <= 0 || m_turnClock.elapsed() >= buildMsPerTurn) {
            m_moreToBuild = true;
            break;
        }
        --m_marginBudget;
        build(m_slots[index]);
        changed = true;
    }
    return changed;
}

void ChatTranscriptRowStack::startTurn()
{
    if (m_turnOpen)
        return;
    m_turnOpen = true;
    m_turnClock.start();
    m_builtThisTurn = 0;
    m_marginBudget = marginRowsPerTurn;
    m_nextTurn.request();
}

void ChatTranscriptRowStack::endTurn()
{
    m_turnOpen = false;
    if (!m_moreToBuild)
        return;
    m_moreToBuild = false;
    refresh();
}

void ChatTranscriptRowStack::build(Slot& slot)
{
    QWidget* row = m_rows.make(slot.message, this);
    slot.widget = row;
    if (!row) {
        slot.drawn = false;
        slot.height = 0;
        return;
    }
    row->setParent(this);
    // A row that hid itself on purpose (a message never drawn) stays hidden.
    if (!(row->testAttribute(Qt::WA_WState_ExplicitShowHide) && row->isHidden()))
        row->show();
}

void ChatTranscriptRowStack::drop(Slot& slot)
{
    if (!slot.widget)
        return;
    QWidget* row = slot.widget;
    slot.widget = nullptr;
    // Later, not now: the row may be the sender of the change that dropped it.
    row->hide();
    row->deleteLater();
}

int ChatTranscriptRowStack::rowWidth(const QWidget* row, int available) const
{
    const QSizePolicy::Policy policy = row->sizePolicy().horizontalPolicy();
    if (policy & (QSizePolicy::GrowFlag | QSizePolicy::ExpandFlag))
        return std::clamp(available, row->minimumWidth(), std::max(row->minimumWidth(), row->maximumWidth()));
    const int wanted = std::max(row->sizeHint().width(), row->minimumWidth());
    return std::min(available, wanted);
}

int ChatTranscriptRowStack::measure(const QWidget* row, int available) const
{
    return LazyRowColumn::rowHeight(row, rowWidth(row, available));
}

bool ChatTranscriptRowStack::isDrawn(const QWidget* row)
{
    return row && !row->isHidden();
}

int ChatTranscriptRowStack::estimatedHeight(const ChatMessage& message)
{
    // About a line of text per 60 characters under a bubble's padding; only the order of
    // magnitude matters until the row is built and measured.
    const qsizetype lines = std::min<qsizetype>(40, 1 + message.text.size() / 60);
    return int(36 + 18 * lines);
}

int ChatTranscriptRowStack::viewportHeight() const
{
    return std::max(1, m_scroll.viewport()->height());
}
