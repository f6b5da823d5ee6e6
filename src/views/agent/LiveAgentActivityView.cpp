/*
 * Lays out the live agent panel as a column: a header with status and controls, a reasoning
 * timeline, a strip of active agents and the feed console, which takes the remaining height.
 * Signals from the live state, the task manager and the to-do queue drive three update methods.
 * The header is refreshed at once, while the reasoning part and the strip go through
 * m_reasoningLater and m_stripLater, or through showEvent() when marked stale. Clicks go the other
 * way, to the run commands and the chat panel actions.
 */
#include "views/agent/LiveAgentActivityView.h"

#include "services/engine/live/ChatPanelActions.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/runs/RunCommands.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/jobs/UserTaskQueue.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/agent/DeepReasoningTimelineView.h"
#include "views/agent/DerozuSpinningDots.h"
#include "views/agent/DerozuTaskRowView.h"
#include "views/agent/LiveAgentActivityViewModel.h"
#include "views/agent/WorkingTasksBarModel.h"
#include "views/common/CopyToolbarButton.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <utility>

namespace ActivityModel = LiveAgentActivityViewModel;

namespace {

// A panel part with a flat or rounded fill.
class ActivityPanelFill : public QWidget {
public:
    ActivityPanelFill(QColor fill, qreal radius, QWidget* parent)
        : QWidget(parent), m_fill(std::move(fill)), m_radius(radius)
    {
    }

protected:
    // One path serves both shapes, since a radius of 0 makes the rounded rectangle a plain one. A
    // translucent fill lets the parent's background show through.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.fillPath(shape, m_fill);
    }

private:
    QColor m_fill;
    qreal m_radius;
};

// The working count in a capsule.
class ActivityCapsuleLabel : public QLabel {
public:
    explicit ActivityCapsuleLabel(QWidget* parent) : QLabel(parent) {}

protected:
    // The capsule is filled first and the label's own painting puts the text on top of it. The
    // inner block ends the first painter before QLabel opens its own, because a widget can have
    // only one active painter at a time.
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            // Half the height turns both ends into semicircles: a label 20 high gets a radius of
            // 10.
            const qreal radius = height() / 2.0;
            shape.addRoundedRect(QRectF(rect()), radius, radius);
            painter.fillPath(shape, StudioTheme::panel());
        }
        QLabel::paintEvent(event);
    }
};

// The red stop badge: a white stop square on a rounded red tile; the whole tile clicks.
class ActivityStopBadge : public QAbstractButton {
public:
    ActivityStopBadge(ActivityModel::StopBadgeStyle style, const QString& help, QWidget* parent)
        : QAbstractButton(parent), m_style(style)
    {
        // The tile is square and never stretched by a layout, so the style alone decides its size.
        setFixedSize(style.frame, style.frame);
        setToolTip(help);
        // The badge paints a symbol and has no text, so a screen reader needs the help text as its
        // name.
        setAccessibleName(help);
        setCursor(Qt::PointingHandCursor);
        // A click leaves the keyboard focus where it was, and the Tab key skips the badge.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(rect()), m_style.radius, m_style.radius);
        painter.fillPath(tile, StudioTheme::withOpacity(StudioTheme::systemRed(), m_style.opacity));
        // The stop symbol fills about four fifths of its point size.
        const qreal side = m_style.symbolPoints * 0.8;
        // For a symbol of 10 points the side is 8 and the corner radius 1.44. moveCenter() shifts
        // the square to the middle of the tile without changing its size.
        QRectF square(0, 0, side, side);
        square.moveCenter(QRectF(rect()).center());
        QPainterPath symbol;
        symbol.addRoundedRect(square, side * 0.18, side * 0.18);
        painter.fillPath(symbol, Qt::white);
    }

private:
    ActivityModel::StopBadgeStyle m_style;
};

// A fill widget without a layout has no height of its own, so the fixed height is what makes the
// line visible and keeps it one pixel thin.
QWidget* activityDivider(QWidget* parent)
{
    auto* line = new ActivityPanelFill(StudioTheme::border(), 0, parent);
    line->setFixedHeight(1);
    return line;
}

} // namespace

LiveAgentActivityView::LiveAgentActivityView(const LiveState& live, RunCommands& runs, ChatPanelActions& chatPanel,
                                             const AgentTaskManager& tasks, const UserTaskQueue& todos, QWidget* parent)
    : QWidget(parent)
    , m_live(&live)
    , m_runs(runs)
    , m_chatPanel(chatPanel)
    , m_tasks(&tasks)
    , m_todos(&todos)
{
    // A console of the dark studio, whatever the platform's window colour.
    StudioStyle::setPage(this);
    // The palette is read after setPage() and changed in one role only, so its other colours stay
    // as they were.
    QPalette page = palette();
    page.setColor(QPalette::Window, StudioTheme::editor());
    setPalette(page);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header bar.
    auto* header = new ActivityPanelFill(StudioTheme::withOpacity(StudioTheme::panel(), 0.85), 0, this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 8, 12, 8);
    headerRow->setSpacing(10);
    m_dots = new DerozuSpinningDots(header);
    headerRow->addWidget(m_dots, 0, Qt::AlignVCenter);
    m_idleSymbol = new QLabel(header);
    m_idleSymbol->setPixmap(StudioIcons::pixmap(QStringLiteral("terminal.fill"), StudioTheme::systemGreen(), 14));
    headerRow->addWidget(m_idleSymbol, 0, Qt::AlignVCenter);

    auto* titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(2);
    auto* title = new QLabel(QString::fromUtf16(ActivityModel::title), header);
    title->setFont(StudioFonts::caption(QFont::DemiBold));
    StudioStyle::setForeground(title, StudioTheme::primaryText());
    titleBlock->addWidget(title);
    m_status = new QLabel(header);
    m_status->setFont(StudioFonts::caption2());
    // Status text comes from the engine; as plain text, angle brackets in it are shown literally
    // instead of being read as rich text.
    m_status->setTextFormat(Qt::PlainText);
    // One line, cut by the layout.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StudioStyle::setForeground(m_status, StudioTheme::muted());
    titleBlock->addWidget(m_status);
    headerRow->addLayout(titleBlock, 1);

    m_badge = new ActivityCapsuleLabel(header);
    m_badge->setFont(StudioFonts::caption2(QFont::Bold));
    m_badge->setContentsMargins(8, 3, 8, 3);
    StudioStyle::setForeground(m_badge, StudioTheme::primaryText());
    headerRow->addWidget(m_badge, 0, Qt::AlignVCenter);

    m_stopAll = new ActivityStopBadge(ActivityModel::headerStopBadge, QString::fromUtf16(ActivityModel::stopAllHelp), header);
    // A click does nothing once m_live is null. The header is not touched here: it changes when
    // the live state reports that the run has ended.
    connect(m_stopAll, &QAbstractButton::clicked, this, [this] {
        if (m_live)
            m_runs.stop();
    });
    headerRow->addWidget(m_stopAll, 0, Qt::AlignVCenter);

    m_copy = new CopyToolbarButton(QStringLiteral("Copy"), [this] {
        if (m_live)
            m_chatPanel.copyLiveActivityToPasteboard();
    }, header);
    headerRow->addWidget(m_copy, 0, Qt::AlignVCenter);
    column->addWidget(header);

    // Reasoning panel: the timeline cannot be folded here.
    m_reasoning = new ActivityPanelFill(StudioTheme::withOpacity(StudioTheme::sidebar(), 0.25), 0, this);
    auto* reasoningColumn = new QVBoxLayout(m_reasoning);
    reasoningColumn->setContentsMargins(0, 0, 0, 0);
    reasoningColumn->setSpacing(0);
    // The padding sits in a box of its own, so the divider added below it still spans the full
    // width of the panel.
    auto* timelineBox = new QWidget(m_reasoning);
    auto* timelinePadding = new QVBoxLayout(timelineBox);
    timelinePadding->setContentsMargins(12, 12, 12, 12);
    // The binding's reader always answers true and its writer drops the value it is given, which
    // is what keeps the timeline unfolded.
    m_timeline = new DeepReasoningTimelineView(
        ActivityModel::timelineInputs(live, todos.displayItems()),
        DeepReasoningTimelineView::Binding{[] { return true; }, [](bool) {}}, timelineBox);
    timelinePadding->addWidget(m_timeline);
    reasoningColumn->addWidget(timelineBox);
    reasoningColumn->addWidget(activityDivider(m_reasoning));
    column->addWidget(m_reasoning);

    // Active agents strip.
    m_stripDivider = activityDivider(this);
    column->addWidget(m_stripDivider);
    m_strip = new ActivityPanelFill(StudioTheme::withOpacity(StudioTheme::sidebar(), 0.35), 0, this);
    m_stripRows = new QVBoxLayout(m_strip);
    m_stripRows->setContentsMargins(10, 8, 10, 8);
    m_stripRows->setSpacing(6);
    // The label is the first item of the strip's layout and outlives the rows: rebuildStrip()
    // appends rows below it and changes only its text.
    m_stripLabel = new QLabel(m_strip);
    m_stripLabel->setFont(StudioFonts::caption2(QFont::DemiBold));
    StudioStyle::setForeground(m_stripLabel, StudioTheme::muted());
    m_stripRows->addWidget(m_stripLabel);
    column->addWidget(m_strip);

    column->addWidget(activityDivider(this));
    // The console keeps a reference to m_state, so unfolded thoughts and the following flag live
    // in this panel. The stretch of 1 gives the console the height that the other parts leave.
    m_feed = new LiveActivityFeedLog(live, m_state, this);
    column->addWidget(m_feed, 1);

    // Running state feeds both the header and the test for showing the reasoning panel, so both
    // are brought up to date.
    connect(&live, &LiveState::isRunningChanged, this, [this] {
        refreshHeader();
        m_reasoningLater.request();
    });
    connect(&live, &LiveState::compactLiveStatusChanged, this, [this] {
        refreshHeader();
        m_reasoningLater.request();
    });
    connect(&live, &LiveState::workingTasksChanged, this, [this] {
        refreshHeader();
        m_stripLater.request();
    });
    // The badge counts the task manager's running tasks, which can change without any signal from
    // the live state.
    connect(&tasks, &AgentTaskManager::tasksChanged, this, &LiveAgentActivityView::refreshHeader);
    // The braced list compiles only while these signals share one member pointer type; a signal
    // with other parameters needs its own connect().
    for (auto signal : {&LiveState::traceEventsChanged, &LiveState::thoughtHeaderSecondsChanged,
                        &LiveState::plannedNextStepChanged, &LiveState::researchPreviewChanged,
                        &LiveState::exploredSummaryLineChanged})
        connect(&live, signal, this, [this] { m_reasoningLater.request(); });
    // The to-do items are part of the timeline's inputs, so a change in the queue refreshes the
    // reasoning part too.
    connect(&todos, &UserTaskQueue::itemsChanged, this, [this] { m_reasoningLater.request(); });

    // Signals report later changes only, so the state that already exists is read once here.
    refreshHeader();
    refreshReasoning();
    rebuildStrip();
}

LiveAgentActivityView::~LiveAgentActivityView() = default;

// Each stale flag is cleared as it is read, so showing the panel again without new changes does no
// extra work.
void LiveAgentActivityView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (std::exchange(m_reasoningStale, false))
        refreshReasoning();
    if (std::exchange(m_stripStale, false))
        rebuildStrip();
}

void LiveAgentActivityView::refreshHeader()
{
    if (!m_live || !m_tasks)
        return;
    const bool running = m_live->isRunning();
    // The dots and the idle symbol share one place in the header: exactly one of them is meant to
    // show, and the stop badge goes with the dots.
    m_dots->setVisible(running);
    m_idleSymbol->setVisible(!running);
    m_stopAll->setVisible(running);
    m_status->setText(ActivityModel::statusText(m_live->compactLiveStatus()));
    // The registry's own count: concurrent tasks keep it up when no run is in front.
    const std::optional<QString> badge = ActivityModel::workingBadgeText(m_tasks->runningCount());
    // Without a badge text the label is hidden and also emptied, so no old count stays in it.
    m_badge->setVisible(badge.has_value());
    m_badge->setText(badge.value_or(QString()));
}

void LiveAgentActivityView::refreshReasoning()
{
    if (!m_live || !m_todos)
        return;
    const bool shown = ActivityModel::showsReasoningPanel(m_live->isRunning(), m_live->traceEvents().size(),
                                                          m_live->plannedNextStep());
    // The inputs below are set even when the panel is hidden, so it has current content when it
    // next appears.
    m_reasoning->setVisible(shown);
    m_timeline->setInputs(ActivityModel::timelineInputs(*m_live, m_todos->displayItems()));
}

void LiveAgentActivityView::rebuildStrip()
{
    if (!m_live)
        return;
    // Running and queued tasks only, uncapped: ended work never shows here. The engine
    // republishes its tasks many times a step, mostly unchanged.
    QList<DerozuActiveTask> active = WorkingTasksBarModel::agentTasks(m_live->workingTasks());
    // Lists are equal only with the same tasks in the same order, so a reordering rebuilds every
    // row. Leaving early keeps the existing rows, and with them a stop badge the user may be
    // pressing.
    if (m_stripTasks == active)
        return;
    m_stripTasks = active;
    // The old rows go later: a row's own stop badge may be what made the engine publish.
    for (const QPointer<QWidget>& row : std::as_const(m_stripRowWidgets)) {
        if (row) {
            // deleteLater() waits for the event loop, so the row is hidden and taken out of the
            // layout now; otherwise it would still take up space beside the new rows.
            row->hide();
            m_stripRows->removeWidget(row);
            row->deleteLater();
        }
    }
    // The old widgets still exist at this point. Clearing the lists keeps stripRows() and
    // stripStopButtons() from returning them.
    m_stripRowWidgets.clear();
    m_stripRowViews.clear();
    m_stripStops.clear();

    // When the last task ends the list is empty: the loop below adds nothing, and the strip
    // disappears with its divider.
    m_stripDivider->setVisible(!active.isEmpty());
    m_strip->setVisible(!active.isEmpty());
    m_stripLabel->setText(ActivityModel::activeAgentsLabel(active.size()));
    for (const DerozuActiveTask& task : active) {
        auto* row = new ActivityPanelFill(StudioTheme::withOpacity(StudioTheme::panel(), 0.55), 6, m_strip);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 4, 8, 4);
        line->setSpacing(8);
        auto* view = new DerozuTaskRowView(task, true, {}, row);
        line->addWidget(view, 1, Qt::AlignVCenter);
        auto* stop = new ActivityStopBadge(ActivityModel::rowStopBadge, QString::fromUtf16(ActivityModel::stopTaskHelp), row);
        // The id is copied into the handler because task refers to an element of a local list that
        // is gone by the time of a click.
        const QUuid id = task.id;
        connect(stop, &QAbstractButton::clicked, this, [this, id] {
            if (m_live)
                m_runs.stopTask(id);
        });
        line->addWidget(stop, 0, Qt::AlignVCenter);
        m_stripRows->addWidget(row);
        // The three lists grow together, so equal positions belong to the same task, in the order
        // of the active list.
        m_stripRowWidgets.append(row);
        m_stripRowViews.append(view);
        m_stripStops.append(stop);
    }
}

// Views that have been deleted meanwhile are skipped. The returned pointers should not be kept,
// since the next rebuild schedules these rows for deletion.
QList<DerozuTaskRowView*> LiveAgentActivityView::stripRows() const
{
    QList<DerozuTaskRowView*> rows;
    for (const QPointer<DerozuTaskRowView>& view : m_stripRowViews)
        if (view)
            rows.append(view);
    return rows;
}

// Follows the same order as stripRows(), so while no widget has been deleted the button at a
// position stops the task shown at that position.
QList<QAbstractButton*> LiveAgentActivityView::stripStopButtons() const
{
    QList<QAbstractButton*> buttons;
    for (const QPointer<QAbstractButton>& button : m_stripStops)
        if (button)
            buttons.append(button);
    return buttons;
}
