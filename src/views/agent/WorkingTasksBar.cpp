/*
 * Floats a pill or a card over its host and keeps both in step with the engine's tasks and job
 * progress. Change signals are gathered into one rebuild(), which recounts the work, reuses or
 * replaces the row widgets and hands on to applyForm(); that picks the visible form and ends in
 * reposition(), which places the strip and its shadow. Clicks on the pill and the collapse button
 * join this path at setExpanded(), host and neighbour events at reposition(). The shadow is a
 * child of the host, not of the strip, so its visibility, stacking and deletion are handled by
 * hand.
 */
#include "views/agent/WorkingTasksBar.h"

#include "services/engine/live/LiveState.h"
#include "services/engine/runs/RunCommands.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"
#include "views/agent/DerozuSpinningDots.h"
#include "views/agent/DerozuTaskRowView.h"
#include "views/agent/WorkingTasksBarModel.h"
#include "views/common/SurfacePixmap.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr qreal kTasksCardRadius = 12;

// A soft shadow under the strip, drawn as a sibling below it so that a spinner's tick
// repaints only the spinner. It never takes the mouse.
class WorkingTasksShadow : public QWidget {
public:
    explicit WorkingTasksShadow(QWidget* host) : QWidget(host)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

    // Places the shadow of a shape of `radius` at `shape` (host coordinates).
    void cast(const QRect& shape, qreal radius, int blur, int offsetY, qreal opacity)
    {
        // The cached rings depend on these three values as well as on the size, so a change in one
        // of them drops the pixmap; the comparison must come before the fields are overwritten.
        if (radius != m_radius || blur != m_blur || opacity != m_opacity)
            m_rings.clear();
        m_radius = radius;
        m_blur = blur;
        m_opacity = opacity;
        // The widget grows by the blur on each side and is then shifted down: blur 12 and offset 4
        // extend a shape by 12 left and right, 8 above and 16 below.
        setGeometry(shape.adjusted(-blur, -blur + offsetY, blur, blur + offsetY));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The rings are drawn once per size: the shadow lies under the pill's spinning
        // dots and the rows, and is painted again with each of their frames.
        QPainter painter(this);
        m_rings.draw(*this, painter, 0, [this](QPainter& rings) { paintRings(rings); });
    }

private:
    void paintRings(QPainter& painter) const
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF shape = QRectF(rect()).adjusted(m_blur, m_blur, -m_blur, -m_blur);
        // Rings of falling strength approximate a blur of the shape's edge.
        const qreal step = m_opacity / qMax(1, m_blur);
        // From the widest ring inwards the overlapping fills add up, so the shadow darkens towards
        // the shape. With blur 12 and opacity 0.3 the step is 0.025: ring 12 gets 0.025 × 1/13,
        // about 0.002, and ring 0 the full 0.025.
        for (int i = m_blur; i >= 0; --i) {
            const qreal strength = step * (1.0 - qreal(i) / (m_blur + 1));
            painter.setBrush(QColor::fromRgbF(0, 0, 0, float(strength)));
            const QRectF ring = shape.adjusted(-i, -i, i, i);
            // The radius grows with the ring to keep the corners concentric, and half the height
            // caps it so that a pill's rings stay capsules.
            const qreal r = qMin(m_radius + i, ring.height() / 2);
            painter.drawRoundedRect(ring, r, r);
        }
    }

    qreal m_radius = 0;
    int m_blur = 0;
    qreal m_opacity = 0;
    SurfacePixmap m_rings;
};

// The expanded card: the panel colour, the outline's inner half and the round corners.
class WorkingTasksCard : public QWidget {
public:
    explicit WorkingTasksCard(QWidget* parent) : QWidget(parent)
    {
        setMinimumWidth(280);
        setMaximumWidth(360);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Painted again under every frame of its rows' spinners.
        QPainter painter(this);
        m_surface.draw(*this, painter, 0, [this](QPainter& surface) { paintSurface(surface); });
    }

private:
    void paintSurface(QPainter& painter) const
    {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kTasksCardRadius, kTasksCardRadius);
        // The pen is centred on the path, so clipping to the same path leaves just the inner half
        // of the line and nothing outside the round corners.
        painter.setClipPath(shape);
        painter.fillPath(shape, StudioTheme::withOpacity(StudioTheme::panel(), 0.96));
        painter.setPen(QPen(StudioTheme::border(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }

    SurfacePixmap m_surface;
};

// The collapsed form: one capsule button with the spinner and the count.
class WorkingTasksPill : public QAbstractButton {
public:
    explicit WorkingTasksPill(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Show working tasks"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(StudioTheme::withOpacity(StudioTheme::panel(), 0.96));
        // Half the height makes a capsule; reposition() uses the same radius for the collapsed
        // shadow.
        const qreal r = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), r, r);
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
};

QToolButton* workingTasksTextButton(const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(StudioFonts::caption(QFont::DemiBold));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; color: %1; }")
                              .arg(StudioTheme::systemRed().name()));
    return button;
}

QToolButton* workingTasksCollapseButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    const int size = QFontMetrics(StudioFonts::caption(QFont::DemiBold)).height();
    button->setIcon(StudioIcons::icon(QStringLiteral("xmark"), StudioTheme::muted(), size));
    button->setIconSize(QSize(size, size));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(QStringLiteral("Collapse"));
    button->setAccessibleName(QStringLiteral("Collapse"));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
    return button;
}

QLabel* workingTasksCountLabel(QFont::Weight weight, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(StudioFonts::caption(weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, StudioTheme::primaryText());
    label->setPalette(palette);
    return label;
}

} // namespace

WorkingTasksBar::WorkingTasksBar(const LiveState& live, RunCommands& runs, QWidget* host)
    : QWidget(host), m_live(live), m_runs(runs), m_host(host)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_shadow = new WorkingTasksShadow(host);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // Collapsed pill.
    m_pill = new WorkingTasksPill(this);
    auto* pillRow = new QHBoxLayout(m_pill);
    pillRow->setContentsMargins(14, 10, 14, 10);
    pillRow->setSpacing(8);
    auto* pillDots = new DerozuSpinningDots(m_pill);
    // The dots and the label let the mouse through, so a click on them reaches the button beneath.
    pillDots->setAttribute(Qt::WA_TransparentForMouseEvents);
    pillRow->addWidget(pillDots, 0, Qt::AlignVCenter);
    m_pillCount = workingTasksCountLabel(QFont::DemiBold, m_pill);
    m_pillCount->setAttribute(Qt::WA_TransparentForMouseEvents);
    pillRow->addWidget(m_pillCount, 0, Qt::AlignVCenter);
    connect(m_pill, &QAbstractButton::clicked, this, [this] { setExpanded(true); });
    stack->addWidget(m_pill, 0, Qt::AlignRight);

    // Expanded card: header, divider, rows.
    m_card = new WorkingTasksCard(this);
    auto* cardStack = new QVBoxLayout(m_card);
    cardStack->setContentsMargins(0, 0, 0, 0);
    cardStack->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 10, 14, 10);
    header->setSpacing(10);
    header->addWidget(new DerozuSpinningDots(m_card), 0, Qt::AlignVCenter);
    m_headerCount = workingTasksCountLabel(QFont::Bold, m_card);
    header->addWidget(m_headerCount, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_stopAll = workingTasksTextButton(QStringLiteral("Stop All"), m_card);
    connect(m_stopAll, &QAbstractButton::clicked, this, [this] { m_runs.stop(); });
    header->addWidget(m_stopAll, 0, Qt::AlignVCenter);
    m_collapse = workingTasksCollapseButton(m_card);
    connect(m_collapse, &QAbstractButton::clicked, this, [this] { setExpanded(false); });
    header->addWidget(m_collapse, 0, Qt::AlignVCenter);
    cardStack->addLayout(header);

    auto* divider = new QWidget(m_card);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, StudioTheme::withOpacity(StudioTheme::border(), 0.5));
    divider->setPalette(dividerPalette);
    cardStack->addWidget(divider);

    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setContentsMargins(14, 10, 14, 10);
    m_rowsLayout->setSpacing(10);
    cardStack->addLayout(m_rowsLayout);
    stack->addWidget(m_card, 0, Qt::AlignRight);

    // Both signals matter: the tasks give the rows, and in hyper mode the job progress can raise
    // the count and add worker-group rows.
    connect(&m_live, &LiveState::workingTasksChanged, this, [this] { m_rebuildLater.request(); });
    connect(&m_live, &LiveState::jobProgressChanged, this, [this] { m_rebuildLater.request(); });
    if (host)
        host->installEventFilter(this);
    rebuild();
}

WorkingTasksBar::~WorkingTasksBar()
{
    if (m_host)
        m_host->removeEventFilter(this);
    if (m_keepClear)
        m_keepClear->removeEventFilter(this);
    // The shadow belongs to the host, so deleting the strip alone would leave it on screen. If the
    // host has deleted it already, the guarded pointer is null and this does nothing.
    delete m_shadow;
}

QList<DerozuTaskRowView*> WorkingTasksBar::rowViews() const
{
    QList<DerozuTaskRowView*> views;
    for (const QPointer<DerozuTaskRowView>& view : m_rowViews) {
        if (view)
            views.append(view);
    }
    return views;
}

void WorkingTasksBar::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    applyForm();
}

void WorkingTasksBar::stopRow(const QUuid& rowID)
{
    // Judged against the engine's tasks of this moment: the row may be older than them.
    const QList<DerozuActiveTask> tasks = WorkingTasksBarModel::agentTasks(m_live.workingTasks());
    if (const std::optional<QUuid> target = WorkingTasksBarModel::stopTarget(rowID, tasks))
        m_runs.stopTask(*target);
}

void WorkingTasksBar::rebuild()
{
    const QList<DerozuActiveTask> tasks = WorkingTasksBarModel::agentTasks(m_live.workingTasks());
    const JobProgressSnapshot& progress = m_live.jobProgress();
    // The count can differ from the number of rows: with 2 tasks and, in hyper mode, 3 active plus
    // 4 queued workers it is max(2, 7) = 7.
    m_workingCount = WorkingTasksBarModel::workingCount(tasks, progress);
    QList<DerozuActiveTask> rows = WorkingTasksBarModel::displayRows(tasks, progress);

    const QString count = WorkingTasksBarModel::countText(m_workingCount);
    m_pillCount->setText(count);
    m_headerCount->setText(count);
    // The engine republishes its tasks many times a step, mostly unchanged.
    const bool sameRows = rows == m_rows && m_rowViews.size() == m_rows.size();
    // The comparison above needs the old rows and takeRowsInPlace() below needs the new ones, so
    // the replacement sits between them.
    m_rows = std::move(rows);
    // The form is applied even when the rows are unchanged: with no rows at all, hyper mode's
    // worker count alone can turn the strip on or off.
    if (sameRows || takeRowsInPlace()) {
        applyForm();
        return;
    }

    // The old rows go later: a row's own Stop may be what made the engine publish.
    for (const QPointer<DerozuTaskRowView>& view : m_rowViews) {
        if (view) {
            // Deletion is deferred, so the old rows leave the layout and hide at once; otherwise
            // applyForm() would measure them along with the new ones.
            m_rowsLayout->removeWidget(view);
            view->hide();
            view->deleteLater();
        }
    }
    m_rowViews.clear();
    for (const DerozuActiveTask& row : m_rows) {
        // The callback keeps its own copy of the id, since `row` refers into m_rows, which the
        // next rebuild replaces.
        const QUuid id = row.id;
        auto* view = new DerozuTaskRowView(row, true, [this, id] { stopRow(id); }, m_card);
        m_rowsLayout->addWidget(view);
        m_rowViews.append(view);
    }
    applyForm();
}

bool WorkingTasksBar::takeRowsInPlace()
{
    // A step mostly changes the texts of the tasks there are (a sub-status): their rows
    // take the new texts, and the rows are built anew only when the tasks, their order
    // or a row's parts change.
    if (m_rowViews.size() != m_rows.size())
        return false;
    // m_rows already holds the new tasks here. A false may come after earlier rows have taken
    // their new texts, which does no harm because rebuild() then replaces the row views.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        DerozuTaskRowView* view = m_rowViews[i];
        if (!view || view->task().id != m_rows[i].id || !view->setTask(m_rows[i]))
            return false;
    }
    return true;
}

void WorkingTasksBar::applyForm()
{
    const bool drawn = m_workingCount >= 1;
    m_card->setVisible(m_expanded);
    m_pill->setVisible(!m_expanded);
    setVisible(drawn);
    if (m_shadow)
        m_shadow->setVisible(drawn);
    // Placement comes last because reposition() returns early for a hidden strip and measures
    // whichever form is visible now.
    reposition();
}

void WorkingTasksBar::keepClearOf(QWidget* below)
{
    // The former neighbour must stop triggering repositions before the new one is watched. The new
    // one has to share the strip's parent, as reposition() reads its geometry as host coordinates.
    if (m_keepClear)
        m_keepClear->removeEventFilter(this);
    m_keepClear = below;
    if (below)
        below->installEventFilter(this);
    reposition();
}

void WorkingTasksBar::reposition()
{
    // isVisibleTo() asks whether the strip would show if the host did, so it is placed even before
    // the host appears. A strip hidden for lack of work is skipped here and placed by applyForm()
    // when it returns.
    if (!m_host || !m_shadow || !isVisibleTo(m_host))
        return;
    const QSize hint = sizeHint().expandedTo(minimumSizeHint());
    // Inside the host with its insets on both sides, and above what it must keep clear of.
    const int width = std::max(0, std::min(hint.width(), m_host->width() - 2 * kTrailingInset));
    // In a host 600 high the strip ends at 588; with a visible neighbour whose top is at 500 it
    // ends at 488. A hidden neighbour is ignored.
    const int bottom = (m_keepClear && m_keepClear->isVisibleTo(m_host) ? m_keepClear->geometry().top()
                                                                         : m_host->height())
        - kBottomInset;
    const int wanted = hasHeightForWidth() ? qMax(hint.height(), heightForWidth(width)) : hint.height();
    // The inset is taken off again to keep the same gap at the top: with its end at 588 the strip
    // is at most 576 high, and a very low host gives 0 rather than a negative height.
    const int height = std::max(0, std::min(wanted, bottom - kBottomInset));
    const QRect shape(m_host->width() - kTrailingInset - width, bottom - height, width, height);
    setGeometry(shape);
    auto* shadow = static_cast<WorkingTasksShadow*>(m_shadow.data());
    if (m_expanded)
        shadow->cast(shape, kTasksCardRadius, 12, 4, 0.3);
    else
        shadow->cast(shape, shape.height() / 2.0, 8, 2, 0.25);
    // The order of the two raises matters: shadow first and strip second puts both above the
    // host's other children, with the strip on top.
    shadow->raise();
    raise();
}

bool WorkingTasksBar::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The host's moves need no answer, since the strip's position is relative to it. The
    // neighbour's showing and hiding count because reposition() ignores it while hidden.
    if ((watched == m_host && (type == QEvent::Resize || type == QEvent::Show))
        || (watched == m_keepClear
            && (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show || type == QEvent::Hide)))
        reposition();
    return QWidget::eventFilter(watched, event);
}
