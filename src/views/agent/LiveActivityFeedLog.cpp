/*
 * Shows the live activity feed and the terminal log in one scrolling console that follows its end
 * until the user moves away. Feed and log signals only mark data as stale; syncPending() later
 * rebuilds what changed, and onWatchedChange() compares the new state with the last one observed
 * to decide whether to scroll. Scroll requests are merged and carried out by performScroll() once
 * the layout is up to date. While hidden, the console builds nothing and remembers that it owes a
 * scroll, which showEvent() settles. Whether to follow and which thoughts are unfolded live in the
 * panel state passed in, which must outlive this widget.
 */
#include "views/agent/LiveActivityFeedLog.h"

#include "services/engine/live/LiveState.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/agent/LiveActivityFeedLogTerminalBlock.h"
#include "views/common/HeightCachedLabel.h"
#include "views/common/LazyRowColumn.h"
#include "views/common/LineClampedLabel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineF>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollBar>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace FeedModel = LiveActivityFeedLogModel;

namespace {

QLabel* feedLogLabel(const QString& text, const QColor& color, QWidget* parent)
{
    auto* label = new HeightCachedLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    StudioStyle::setForeground(label, color);
    return label;
}

// About a caption line per 70 characters; only the order of magnitude matters until the
// row is built and measured.
int estimatedRowHeight(const LiveActivityFeedEntry& entry)
{
    // A title of 40 and a detail of 240 characters give 1 + 280 / 70 = 5 lines, or 80 pixels. The
    // cap of 12 lines limits the estimate to 192.
    const qsizetype lines = std::min<qsizetype>(12, 1 + (entry.title.size() + entry.detail.size()) / 70);
    return int(16 * lines);
}

QFont feedLogMonospaced(const QFont& style)
{
    QFont font = StudioFonts::monospaced(style.pointSizeF(), QFont::Weight(style.weight()));
    return font;
}

QIcon feedLogChevron(bool expanded)
{
    return StudioIcons::icon(expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                             StudioTheme::muted(), 9);
}

} // namespace

// Builds the fixed column of banner, feed rows, terminal block and bottom marker, then connects
// the scroll bar and the live state. The parts must exist before the first sync at the end, which
// fills them directly.
LiveActivityFeedLog::LiveActivityFeedLog(const LiveState& live, LiveActivityPanelState& state, QWidget* parent)
    : QScrollArea(parent)
    , m_live(&live)
    , m_state(state)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, StudioTheme::editor());
    setPalette(palette);
    viewport()->setAutoFillBackground(true);
    viewport()->setPalette(palette);

    m_content = new QWidget(this);
    m_content->setFont(feedLogMonospaced(StudioFonts::caption()));
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);

    m_banner = new QWidget(m_content);
    auto* bannerColumn = new QVBoxLayout(m_banner);
    bannerColumn->setContentsMargins(0, 0, 0, 8);
    bannerColumn->setSpacing(6);
    QLabel* bannerTitle = feedLogLabel(QString::fromUtf16(FeedModel::bannerTitle), StudioTheme::systemGreen(), m_banner);
    bannerTitle->setFont(feedLogMonospaced(StudioFonts::caption()));
    bannerColumn->addWidget(bannerTitle);
    QLabel* bannerHint = feedLogLabel(QString::fromUtf16(FeedModel::bannerHint), StudioTheme::muted(), m_banner);
    bannerHint->setFont(StudioFonts::caption2());
    bannerHint->setWordWrap(true);
    bannerColumn->addWidget(bannerHint);
    column->addWidget(m_banner);

    LazyRowColumn::Rows rows;
    rows.make = [this](qsizetype index) {
        FeedRow row = makeRow(m_feed.at(index));
        // Records the built row under its entry's id, so that toggleThought() and the lookups can
        // find it. Rows not built yet have no record.
        m_rows.insert(row.entry.id, row);
        return row.widget;
    };
    rows.estimate = [this](qsizetype index) { return estimatedRowHeight(m_feed.at(index)); };
    rows.dropped = [this](qsizetype, QWidget* widget) {
        // Searches by widget, not by id: a rebuilt row shares its id with the one it replaces, and
        // dropping the old widget must not erase the new row's record.
        for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
            if (it->widget == widget) {
                m_rows.erase(it);
                return;
            }
        }
    };
    m_rowsColumn = new LazyRowColumn(*this, 4, std::move(rows), m_content);
    column->addWidget(m_rowsColumn);

    m_terminal = new LiveActivityFeedLogTerminalBlock(m_content);
    column->addWidget(m_terminal);

    m_bottom = new QWidget(m_content);
    m_bottom->setObjectName(QStringLiteral("live-bottom"));
    m_bottom->setFixedHeight(1);
    column->addWidget(m_bottom);
    column->addStretch(1);
    setWidget(m_content);

    m_glide = new QVariantAnimation(this);
    m_glide->setDuration(FeedModel::followAnimationMs);
    m_glide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_glide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { verticalScrollBar()->setValue(value.toInt()); });
    // Sent only when the glide runs to its end. A glide cut short by stop() does not come here, so
    // it cannot pull the view back down after the user took over.
    connect(m_glide, &QVariantAnimation::finished, this, [this] {
        // The content may have grown while gliding: end exactly at the bottom.
        if (m_state.stickToBottom)
            verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    });

    // Only the user's own moves trigger actions; our setValue calls do not.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int) {
        const QScrollBar* bar = verticalScrollBar();
        // At this moment the slider position already holds the user's target while value() is
        // still the old one. A move that ends at the very bottom leaves following as it is.
        if (bar->sliderPosition() < bar->maximum())
            userTookOver();
    });
    // The end stays anchored while following: rows laid out after a scroll to the end
    // (or growing in place) keep the newest line in view, as the bottom anchor would.
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, this,
            [this](int value) { m_atEnd = value == verticalScrollBar()->maximum(); });
    // When the range grows the value stays put, so m_atEnd still says whether the view stood at
    // the old end. At 500 of 500, a new row of 40 makes the maximum 540 and the view moves to 540.
    // During a glide this waits for the finished handler.
    connect(verticalScrollBar(), &QAbstractSlider::rangeChanged, this, [this](int, int maximum) {
        if (m_state.stickToBottom && m_atEnd && m_glide->state() == QAbstractAnimation::Stopped)
            verticalScrollBar()->setValue(maximum);
    });
    // Covers the widgets that exist now; feed rows are built later and are added by makeRow().
    watchDrags(viewport());
    watchDrags(m_content);

    // A step publishes many feed rows and log pieces one signal at a time; the console
    // catches up with all of them at once.
    connect(&live, &LiveState::liveActivityFeedChanged, this, [this] {
        m_feedDirty = true;
        m_syncLater.request();
    });
    connect(&live, &LiveState::terminalLogChanged, this, [this] {
        m_terminalDirty = true;
        m_syncLater.request();
    });
    connect(&live, &LiveState::isRunningChanged, this, &LiveActivityFeedLog::onWatchedChange);
    connect(&live, &LiveState::traceEventsChanged, this, &LiveActivityFeedLog::onWatchedChange);
    connect(&live, &LiveState::compactLiveStatusChanged, this, &LiveActivityFeedLog::onWatchedChange);

    // Called one by one because syncPending() does nothing while the widget is not visible. The
    // rows come before the banner, since refreshBanner() reads m_feed.
    syncRows();
    syncTerminal();
    refreshBanner();
    m_observed = FeedModel::observe(live);
}

LiveActivityFeedLog::~LiveActivityFeedLog() = default;

// The first appearance takes the current state as its baseline and jumps to the end; later ones
// catch up and jump only if something was missed.
void LiveActivityFeedLog::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    if (m_shownOnce) {
        // Shown again: what came meanwhile is laid out, and the console is where
        // following would have taken it.
        const bool behind = m_feedDirty || m_terminalDirty || m_scrollOnShow;
        // The flags were read into behind before this point, because syncPending() clears them.
        // The unanimated request that follows also turns an animated one queued by syncPending()
        // into a jump.
        m_scrollOnShow = false;
        syncPending();
        if (behind)
            scrollFeedToBottom(false);
        return;
    }
    if (m_feedDirty || m_terminalDirty)
        syncPending();
    if (!m_live)
        return;
    m_shownOnce = true;
    // What the log finds when it first appears moves nothing later on.
    m_observed = FeedModel::observe(*m_live);
    scrollFeedToBottom(false);
}

void LiveActivityFeedLog::syncPending()
{
    // A console that waits hidden (its panel kept aside in the centre column) builds
    // nothing for a run it does not show: it catches up when it is shown again.
    if (!isVisible())
        return;
    // The stale flags survive the early return above, so nothing is lost while hidden. The scroll
    // decision comes last, when the new rows are already in place.
    if (m_feedDirty)
        syncRows();
    if (m_terminalDirty)
        syncTerminal();
    m_feedDirty = false;
    m_terminalDirty = false;
    refreshBanner();
    onWatchedChange();
}

void LiveActivityFeedLog::onWatchedChange()
{
    if (!m_live)
        return;
    FeedModel::Observed now = FeedModel::observe(*m_live);
    if (!m_shownOnce) {
        m_observed = std::move(now);
        return;
    }
    // Compares the previous observation with the new one. Both the observation and the follow flag
    // are stored before the early return, so the next change is measured from here even if this
    // one asks for no scroll.
    const FeedModel::FollowStep step = FeedModel::follow(m_observed, now, m_state.stickToBottom);
    m_observed = std::move(now);
    m_state.stickToBottom = step.stickToBottom;
    if (step.scroll == Scroll::none)
        return;
    // Hidden, the scroll waits for the console to be shown.
    if (isVisible())
        scrollFeedToBottom(step.scroll == Scroll::animated);
    else
        m_scrollOnShow = true;
}

// Queues at most one scroll, however many requests arrive before it runs. The signal is still sent
// for each request made while following.
void LiveActivityFeedLog::scrollFeedToBottom(bool animated)
{
    if (!m_state.stickToBottom)
        return;
    Q_EMIT followed(animated ? Scroll::animated : Scroll::atOnce);
    // The merged scroll glides only if every request in it was animated; a single immediate one
    // makes it a jump.
    m_pendingAnimated = m_scrollQueued ? (m_pendingAnimated && animated) : animated;
    if (m_scrollQueued)
        return;
    m_scrollQueued = true;
    // After the rows just added have been laid out, so that the end is the real end.
    QMetaObject::invokeMethod(this, &LiveActivityFeedLog::performScroll, Qt::QueuedConnection);
}

// Checks the follow flag again, because the user may have scrolled away between the request and
// this call.
void LiveActivityFeedLog::performScroll()
{
    m_scrollQueued = false;
    if (!m_state.stickToBottom)
        return;
    // Delivers the pending layout requests now; otherwise the maximum read below could still be
    // that of the content before the new rows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QScrollBar* bar = verticalScrollBar();
    m_glide->stop();
    if (m_pendingAnimated && isVisible() && bar->value() != bar->maximum()) {
        m_glide->setStartValue(bar->value());
        m_glide->setEndValue(bar->maximum());
        m_glide->start();
    } else {
        bar->setValue(bar->maximum());
        // Set by hand because the scroll bar reports no change when it already stands at its
        // maximum.
        m_atEnd = true;
    }
}

// Ends following after a scroll action or a drag. The glide must stop too, or its next frames
// would overrule the user's position.
void LiveActivityFeedLog::userTookOver()
{
    m_state.stickToBottom = false;
    m_atEnd = false;
    m_glide->stop();
}

bool LiveActivityFeedLog::isAtBottom() const
{
    // Also true when the content fits the viewport, where value and maximum are equal.
    return verticalScrollBar()->value() == verticalScrollBar()->maximum();
}

// Mouse events go to the innermost widget first, so the filter is installed on the whole tree
// below root. Children added afterwards need another call.
void LiveActivityFeedLog::watchDrags(QWidget* root)
{
    root->installEventFilter(this);
    for (QWidget* child : root->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool LiveActivityFeedLog::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_pressAt = static_cast<QMouseEvent*>(event)->globalPosition();
        break;
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        // Every further movement of a long enough drag counts again.
        if (m_pressAt && move->buttons() != Qt::NoButton
            && QLineF(*m_pressAt, move->globalPosition()).length() >= FeedModel::dragDistance)
            userTookOver();
        break;
    }
    case QEvent::MouseButtonRelease:
        m_pressAt.reset();
        break;
    default:
        break;
    }
    // The filter observes without consuming, so clicks still reach the toggles. The base class
    // must see the events as well: it learns here that its content was resized.
    return QScrollArea::eventFilter(watched, event);
}

void LiveActivityFeedLog::refreshBanner()
{
    if (!m_live)
        return;
    m_banner->setVisible(FeedModel::showsBanner(m_live->liveActivityFeed(), m_live->terminalLog()));
    // Hidden while empty, so that the layout gives it neither room nor spacing. It goes by m_feed,
    // the rows last synced, and therefore has to run after syncRows().
    m_rowsColumn->setVisible(!m_feed.isEmpty());
}

void LiveActivityFeedLog::syncTerminal()
{
    if (!m_live)
        return;
    const QString& log = m_live->terminalLog();
    m_terminal->setVisible(!log.isEmpty());
    m_terminal->showLog(log);
}

// Replaces the feed while keeping the widgets of unchanged entries. The old rows are indexed by
// id, then each new entry looks for an equal predecessor.
void LiveActivityFeedLog::syncRows()
{
    if (!m_live)
        return;
    const QList<LiveActivityFeedEntry>& feed = m_live->liveActivityFeed();
    QHash<QUuid, qsizetype> previous;
    previous.reserve(m_feed.size());
    for (qsizetype i = 0; i < m_feed.size(); ++i)
        previous.insert(m_feed[i].id, i);
    // A row whose entry changed in place (the heartbeat) is built again; the others stay.
    QList<qsizetype> kept(feed.size(), -1);
    // Each slot gets the old index of a row to keep, or -1 to build it anew. From A, B to A,
    // changed B, C the result is 0, -1, -1.
    for (qsizetype i = 0; i < feed.size(); ++i) {
        const auto found = previous.constFind(feed[i].id);
        if (found != previous.cend() && m_feed[*found] == feed[i])
            kept[i] = *found;
    }
    // Stored before setRows(), because the make and estimate callbacks look up new indices in
    // m_feed. The lambda refers to the local list and is valid only during the call.
    m_feed = feed;
    m_rowsColumn->setRows(feed.size(), [&kept](qsizetype i) { return kept[i]; });
}

// Builds the widget for one entry. A thought gets a toggle and, if it has a detail, a foldable
// text below; for other kinds both pointers keep their defaults.
LiveActivityFeedLog::FeedRow LiveActivityFeedLog::makeRow(const LiveActivityFeedEntry& entry)
{
    FeedRow row;
    row.entry = entry;
    row.widget = new QWidget;
    auto* column = new QVBoxLayout(row.widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    if (entry.kind != LiveActivityFeedKind::thought) {
        column->addWidget(makeRowLine(entry, row.widget));
    } else {
        // Read from the shared state, so a row that was dropped and built again comes back folded
        // or unfolded as the user left it.
        const bool expanded = m_state.expandedThoughtIDs.contains(entry.id);
        auto* header = new QWidget(row.widget);
        auto* headerRow = new QHBoxLayout(header);
        headerRow->setContentsMargins(0, 0, 0, 0);
        headerRow->setSpacing(4);
        auto* toggle = new QToolButton(header);
        toggle->setAutoRaise(true);
        toggle->setIcon(feedLogChevron(expanded));
        toggle->setIconSize(QSize(9, 9));
        toggle->setCursor(Qt::PointingHandCursor);
        // The click handler keeps its own copy of the id, since the entry is only a reference into
        // a feed that can be replaced before the click.
        const QUuid id = entry.id;
        connect(toggle, &QToolButton::clicked, this, [this, id] { toggleThought(id); });
        headerRow->addWidget(toggle, 0, Qt::AlignTop);
        headerRow->addWidget(makeRowLine(entry, header), 1);
        column->addWidget(header);
        row.toggle = toggle;

        // An empty detail unfolds to nothing.
        if (!entry.detail.isEmpty()) {
            auto* detail = feedLogLabel(entry.detail, StudioTheme::muted(), row.widget);
            detail->setFont(StudioFonts::caption());
            detail->setWordWrap(true);
            detail->setContentsMargins(4, 0, 0, 0);
            detail->setVisible(expanded);
            column->addWidget(detail);
            row.thoughtDetail = detail;
        }
    }
    // Has to come after the children are added, or drags starting on them would go unnoticed.
    watchDrags(row.widget);
    return row;
}

// Lays out time, symbol and a text block side by side. The first two have fixed widths, so the
// block takes all the remaining space and its title wraps inside it.
QWidget* LiveActivityFeedLog::makeRowLine(const LiveActivityFeedEntry& entry, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);

    QLabel* time = feedLogLabel(FeedModel::timeText(entry.date), StudioTheme::muted(), line);
    time->setFixedWidth(FeedModel::timeColumnWidth);
    row->addWidget(time, 0, Qt::AlignTop);
    // The kinds' symbols come from different fonts and differ in width; a column of its
    // own keeps every title at one left edge.
    QLabel* symbol = feedLogLabel(prefix(entry.kind), StudioTheme::primaryText(), line);
    symbol->setFixedWidth(FeedModel::symbolColumnWidth);
    symbol->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    row->addWidget(symbol, 0, Qt::AlignTop);

    auto* block = new QWidget(line);
    auto* blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, 0, 0, 0);
    blockColumn->setSpacing(3);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    QLabel* title = feedLogLabel(entry.title, FeedModel::titleColor(entry.kind), block);
    title->setWordWrap(true);
    title->setObjectName(QStringLiteral("title"));
    titleLine->addWidget(title, 1, Qt::AlignVCenter);
    if (const std::optional<double> progress = FeedModel::shownProgress(entry)) {
        auto* bar = new QProgressBar(block);
        bar->setRange(0, 1000);
        // A range of 1000 gives the bar steps of a tenth of a percent: 0.456 becomes 456.
        bar->setValue(int(*progress * 1000));
        bar->setTextVisible(false);
        bar->setMaximumWidth(FeedModel::progressBarMaxWidth);
        bar->setFixedHeight(6);
        QPalette barPalette = bar->palette();
        barPalette.setColor(QPalette::Base, StudioTheme::withOpacity(Qt::white, 0.12));
        barPalette.setColor(QPalette::Window, StudioTheme::withOpacity(Qt::white, 0.12));
        barPalette.setColor(QPalette::Highlight, StudioTheme::accent());
        bar->setPalette(barPalette);
        bar->setObjectName(QStringLiteral("progress"));
        titleLine->addWidget(bar, 1, Qt::AlignVCenter);
        QLabel* percent = feedLogLabel(FeedModel::percentText(*progress), StudioTheme::accent(), block);
        percent->setFont(feedLogMonospaced(StudioFonts::caption2()));
        percent->setObjectName(QStringLiteral("percent"));
        titleLine->addWidget(percent, 0, Qt::AlignVCenter);
    }
    blockColumn->addLayout(titleLine);
    if (FeedModel::showsDetailLine(entry)) {
        auto* detail = new LineClampedLabel(entry.detail, FeedModel::detailMaxLines, block);
        detail->setColor(StudioTheme::muted());
        detail->setObjectName(QStringLiteral("detail"));
        blockColumn->addWidget(detail);
    }
    row->addWidget(block, 1);
    return line;
}

void LiveActivityFeedLog::toggleThought(const QUuid& id)
{
    // The state changes first and holds even if the row is not built at the moment; makeRow() will
    // read it then. A built row is updated in place, which keeps its widget.
    if (m_state.expandedThoughtIDs.contains(id))
        m_state.expandedThoughtIDs.remove(id);
    else
        m_state.expandedThoughtIDs.insert(id);
    const auto found = m_rows.constFind(id);
    if (found == m_rows.constEnd())
        return;
    const bool expanded = m_state.expandedThoughtIDs.contains(id);
    if (found->toggle)
        found->toggle->setIcon(feedLogChevron(expanded));
    if (found->thoughtDetail)
        found->thoughtDetail->setVisible(expanded);
}

// Lists the ids of all synced entries in feed order, including those whose rows have not been
// built.
QList<QUuid> LiveActivityFeedLog::rowIDs() const
{
    QList<QUuid> ids;
    ids.reserve(m_feed.size());
    for (const LiveActivityFeedEntry& entry : m_feed)
        ids.append(entry.id);
    return ids;
}

// Gives null for an unknown id and also for an entry whose row is not built right now, so callers
// must check the result.
QWidget* LiveActivityFeedLog::row(const QUuid& id) const
{
    const auto found = m_rows.constFind(id);
    return found == m_rows.constEnd() ? nullptr : found->widget;
}

QWidget* LiveActivityFeedLog::thoughtDetail(const QUuid& id) const
{
    const auto found = m_rows.constFind(id);
    return found == m_rows.constEnd() ? nullptr : found->thoughtDetail;
}

QAbstractButton* LiveActivityFeedLog::thoughtToggle(const QUuid& id) const
{
    const auto found = m_rows.constFind(id);
    return found == m_rows.constEnd() ? nullptr : found->toggle;
}
