/*
 * Draws the army's progress as one column of widgets that is rebuilt from scratch on each update.
 * follow() ties two signals of the live state to a redraw, which reads the current values and
 * passes them to setState(). That call clears the column, asks the view model whether there is
 * anything to show and then adds the parts from top to bottom, with nodeRow() and addWorkingNow()
 * building the repeated ones. The member pointers describe the latest build only.
 */
#include "views/agent/HyperNodeProgressView.h"

#include "services/engine/live/LiveState.h"
#include "services/engine/missions/MissionCoordinator.h"
#include "services/resources/WorkerPlatformLimits.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/agent/DerozuSpinningDots.h"
#include "views/agent/HyperNodeProgressViewModel.h"
#include "views/agent/JobProgressBarViewModel.h"
#include "views/common/LineClampedLabel.h"
#include "views/common/LinearProgressBar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A negative spacing leaves the layout's default in place, as nodeRow() wants with its -1. The
// line comes back without a parent, so the caller must give it to a widget or another layout,
// which then owns it.
QHBoxLayout* hyperNodeLine(int spacing)
{
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0)
        line->setSpacing(spacing);
    return line;
}

} // namespace

HyperNodeProgressView::HyperNodeProgressView(bool embedded, QWidget* parent)
    : QWidget(parent), m_embedded(embedded)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(embedded ? QMargins() : QMargins(16, 10, 16, 10));
    m_column->setSpacing(8);
    // Stays hidden until a setState() call finds something to show, so an unused view takes no
    // room in its parent's layout.
    setVisible(false);
}

HyperNodeProgressView::~HyperNodeProgressView() = default;

void HyperNodeProgressView::clear()
{
    // takeAt() hands the item over, so it is deleted here, but deleting an item does not delete
    // its widget. The widget is hidden at once, which also stops any spinner inside it, and is
    // deleted once control returns to the event loop.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The old widgets are about to go, so every pointer to them is dropped here; a part that the
    // next build leaves out then reads as null or empty. A new part member needs its reset here
    // too.
    m_header = nullptr;
    m_headerArmyLabel = nullptr;
    m_capacity = nullptr;
    m_armyRow = nullptr;
    m_coordinatorRows.clear();
    m_jobRows.clear();
    m_overflow = nullptr;
    m_detail = nullptr;
}

// Widgets obtained from the accessors are good only until the next call. Of the mission only its
// presence matters, and running jobs alone do not make the view appear: the early return comes
// before they are looked at. `runningJobs` is drawn as given, so the caller filters it first.
void HyperNodeProgressView::setState(const JobProgressSnapshot& progress, const std::optional<HyperMission>& mission,
                                     const QList<AgentJob>& runningJobs)
{
    namespace Model = HyperNodeProgressViewModel;
    // Cleared before the check, so that a view with nothing left to show keeps no old rows while
    // hidden.
    clear();
    m_hasContent = Model::isShown(progress, mission.has_value());
    setVisible(m_hasContent);
    if (!m_hasContent)
        return;

    if (!m_embedded) {
        m_header = new QWidget(this);
        QHBoxLayout* line = hyperNodeLine(8);
        m_header->setLayout(line);
        auto* symbol = new QLabel(m_header);
        symbol->setPixmap(StudioIcons::pixmap(QStringLiteral("point.3.connected.trianglepath.dotted"),
                                              StudioTheme::accent(), 12));
        line->addWidget(symbol, 0, Qt::AlignVCenter);
        line->addWidget(StudioStyle::plainLabel(QStringLiteral("Live agent army"),
                                                StudioFonts::caption(QFont::DemiBold),
                                                StudioTheme::primaryText(), m_header),
                        0, Qt::AlignVCenter);
        line->addStretch(1);
        m_headerArmyLabel = StudioStyle::plainLabel(JobProgressBarViewModel::workerArmyLabel(progress),
                                                    StudioFonts::caption2(QFont::Bold), StudioTheme::accent(),
                                                    m_header);
        line->addWidget(m_headerArmyLabel, 0, Qt::AlignVCenter);
        m_column->addWidget(m_header);
    }

    m_capacity = StudioStyle::plainLabel(WorkerPlatformLimits::capacitySummary(), StudioFonts::caption2(),
                                         StudioTheme::muted(), this);
    m_column->addWidget(m_capacity);

    // The army bar is taken out of the list and drawn first in the accent colour, wherever it
    // stood; the other bars follow in the order given. Without an army bar its row is simply left
    // out.
    if (const std::optional<CoordinatorBar> army = Model::armyBar(progress.coordinatorBars)) {
        m_armyRow = nodeRow(*army, true);
        m_column->addWidget(m_armyRow);
    }
    for (const CoordinatorBar& bar : Model::coordinatorBars(progress.coordinatorBars)) {
        QWidget* row = nodeRow(bar, false);
        m_coordinatorRows.append(row);
        m_column->addWidget(row);
    }

    if (!runningJobs.isEmpty())
        addWorkingNow(runningJobs);

    if (!progress.detail.isEmpty()) {
        m_detail = StudioStyle::plainLabel(progress.detail, StudioFonts::caption2(), StudioTheme::muted(), this);
        m_detail->setWordWrap(true);
        m_column->addWidget(m_detail);
    }
    // Shown now rather than on the layout's next pass, so that the rows are drawn (and
    // their spinners tick) as soon as the view is.
    for (int i = 0; i < m_column->count(); ++i) {
        if (QWidget* widget = m_column->itemAt(i)->widget())
            widget->setVisible(true);
    }
    // paintEvent() tints the background according to m_hasContent, so the view itself needs
    // repainting as well as its new children.
    update();
}

// Call it once per view: a second call would add another pair of connections, and one change would
// then rebuild the view twice. Both arguments are held by reference, and `missions` must stay
// alive as long as `live` can still signal this view.
void HyperNodeProgressView::follow(const LiveState& live, const MissionCoordinator& missions)
{
    // The values are read when the redraw runs, not when it is connected. The mission has no
    // signal of its own here, so a new one appears with the next change of progress or jobs.
    const auto redraw = [this, &live, &missions] {
        setState(live.jobProgress(), missions.hyperMission(),
                 HyperNodeProgressViewModel::runningBackgroundJobs(live.jobs()));
    };
    connect(&live, &LiveState::jobProgressChanged, this, redraw);
    connect(&live, &LiveState::jobsChanged, this, redraw);
    redraw();
}

// The row is a child of this view but not yet in the column; the caller adds it, which sets its
// place from top to bottom.
QWidget* HyperNodeProgressView::nodeRow(const CoordinatorBar& bar, bool accent)
{
    auto* row = new QWidget(this);
    row->setProperty("barId", bar.id);
    auto* lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(3);

    QHBoxLayout* first = hyperNodeLine(-1);
    auto* label = new LineClampedLabel(bar.label, 1, row);
    // labelOf() finds the label by this name, so the two must change together.
    label->setObjectName(QStringLiteral("barLabel"));
    label->setFont(StudioFonts::caption2(accent ? QFont::DemiBold : QFont::Normal));
    label->setColor(StudioTheme::primaryText());
    first->addWidget(label, 0, Qt::AlignVCenter);
    first->addStretch(1);
    first->addWidget(StudioStyle::plainLabel(bar.detail, StudioFonts::caption2(), StudioTheme::muted(), row), 0,
                     Qt::AlignVCenter);
    lines->addLayout(first);

    auto* progressBar = new LinearProgressBar(row);
    progressBar->setTint(accent ? StudioTheme::accent() : StudioTheme::systemBlue());
    progressBar->setValue(HyperNodeProgressViewModel::barValue(bar.fraction));
    lines->addWidget(progressBar);
    return row;
}

void HyperNodeProgressView::addWorkingNow(const QList<AgentJob>& runningJobs)
{
    namespace Model = HyperNodeProgressViewModel;
    // Everything goes into one block widget, because clear() removes only the column's direct
    // widgets; the separator, job rows and overflow line go with their parent.
    auto* block = new QWidget(this);
    auto* outer = new QVBoxLayout(block);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* separator = new QFrame(block);
    separator->setFixedHeight(1);
    // Without this the frame would not paint its palette's Window colour, and the line would not
    // show.
    separator->setAutoFillBackground(true);
    QPalette palette = separator->palette();
    palette.setColor(QPalette::Window, StudioTheme::border());
    separator->setPalette(palette);
    outer->addSpacing(2);
    outer->addWidget(separator);
    outer->addSpacing(2);

    auto* list = new QVBoxLayout;
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(4);
    outer->addLayout(list);
    list->addWidget(StudioStyle::plainLabel(QStringLiteral("Working now"), StudioFonts::caption2(QFont::DemiBold),
                                            StudioTheme::muted(), block));

    for (const AgentJob& job : Model::shownJobs(runningJobs)) {
        auto* row = new QWidget(block);
        row->setProperty("jobId", job.id);
        QHBoxLayout* line = hyperNodeLine(6);
        row->setLayout(line);
        line->addWidget(new DerozuSpinningDots(row), 0, Qt::AlignVCenter);
        auto* title = new LineClampedLabel(job.title, 1, row);
        title->setFont(StudioFonts::caption2());
        title->setColor(StudioTheme::primaryText());
        line->addWidget(title, 0, Qt::AlignVCenter);
        line->addStretch(1);
        line->addWidget(
            StudioStyle::plainLabel(Model::stepText(job), StudioFonts::caption2(), StudioTheme::muted(), row), 0,
            Qt::AlignVCenter);
        list->addWidget(row);
        m_jobRows.append(row);
    }
    // Counts the whole list, not the rows just built, so that the line can tell how many were left
    // out.
    if (const std::optional<QString> more = Model::overflowLine(runningJobs.size())) {
        m_overflow = StudioStyle::plainLabel(*more, StudioFonts::caption2(), StudioTheme::muted(), block);
        list->addWidget(m_overflow);
    }
    m_column->addWidget(block);
}

// Null while the column is empty, as before the first setState() or after one with nothing to
// show. In the embedded form it is the capacity line, since there is no header.
QWidget* HyperNodeProgressView::firstContentWidget() const
{
    QLayoutItem* item = m_column->itemAt(0);
    return item ? item->widget() : nullptr;
}

// Accepts null, so the result of armyRow() can be passed on unchecked. A job row has no bar and
// gives null too.
LinearProgressBar* HyperNodeProgressView::barOf(QWidget* row)
{
    return row ? row->findChild<LinearProgressBar*>() : nullptr;
}

// The cast holds because nodeRow() gives this name to nothing but a LineClampedLabel. Job rows
// leave their titles unnamed, so they give null.
LineClampedLabel* HyperNodeProgressView::labelOf(QWidget* row)
{
    // LineClampedLabel has no meta-object of its own: find it by name.
    return row ? static_cast<LineClampedLabel*>(row->findChild<QWidget*>(QStringLiteral("barLabel"))) : nullptr;
}

// In the embedded form the background is left to the surrounding view.
void HyperNodeProgressView::paintEvent(QPaintEvent*)
{
    if (m_embedded || !m_hasContent)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), StudioTheme::withOpacity(StudioTheme::panel(), 0.5));
}
