/*
 * Shows the engine's jobs as bordered rows that are thrown away and built anew on each jobsChanged
 * signal. A row copies its job and sets up its labels in the constructor, so a changed job appears
 * as a new row. The clear button only sends a command; the rows themselves change in rebuild().
 * The live state and the commands are held by reference, so both must outlive the list.
 */
#include "views/chat/ChatJobsList.h"

#include "services/engine/live/LiveState.h"
#include "services/engine/runs/RunCommands.h"
#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"
#include "views/chat/ChatJobsListModel.h"
#include "views/chat/ChatPanelText.h"
#include "views/common/ColorDot.h"
#include "views/common/LineClampedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The status dot, 8 points round.
constexpr int kJobDotSide = 8;
constexpr qreal kJobRowRadius = 8;

} // namespace

ChatJobRow::ChatJobRow(const AgentJob& job, QWidget* parent)
    : QWidget(parent)
    , m_job(job)
{
    namespace Model = ChatJobsListModel;
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(10, 10, 10, 10);
    stack->setSpacing(4);

    auto* line = new QHBoxLayout;
    const QSize dot(kJobDotSide, kJobDotSide);
    line->addWidget(new ColorDot(Model::dotColor(job.status), dot, QRectF(QPointF(0, 0), dot), this), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = ChatPanelText::clamped(job.title, 1, StudioFonts::system(12.5), StudioTheme::primaryText(), this);
    texts->addWidget(m_title);
    m_second = ChatPanelText::label(Model::secondLine(job), StudioFonts::system(11.5),
                                    Model::secondLineColor(job.status), this);
    texts->addWidget(m_second);
    // The stretch gives the texts all the spare width, which keeps the background marker at the
    // right edge.
    line->addLayout(texts, 1);
    // For a foreground job the marker is never created, so backgroundMarker() returns null.
    if (job.isBackground) {
        m_background = ChatPanelText::label(tr("BG"), StudioFonts::caption2(), StudioTheme::systemCyan(), this);
        line->addWidget(m_background, 0, Qt::AlignVCenter);
    }
    stack->addLayout(line);

    // Without a result line no label is added and resultLabel() stays null.
    if (const std::optional<QString> result = Model::resultLine(job)) {
        m_result = ChatPanelText::clamped(*result, 3, StudioFonts::system(11.5), StudioTheme::muted(), this);
        stack->addWidget(m_result);
    }
}

void ChatJobRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), StudioTheme::chatToolBg());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(StudioTheme::border(), 1));
    painter.setBrush(Qt::NoBrush);
    // Stroked inside the edge: the half-point inset keeps the whole line in the row.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kJobRowRadius, kJobRowRadius);
}

ChatJobsList::ChatJobsList(const LiveState& live, RunCommands& runs, QWidget* parent)
    : QWidget(parent)
    , m_live(live)
    , m_runs(runs)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    // The rows have a layout of their own, so those appended later still land above the clear
    // button.
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(8);
    stack->addLayout(m_rowsLayout);

    m_clear = new QPushButton(tr("Clear finished"), this);
    m_clear->setFont(StudioFonts::system(12.5));
    connect(m_clear, &QPushButton::clicked, this, [this] { m_runs.clearDoneJobs(); });
    stack->addWidget(m_clear, 0, Qt::AlignLeft);

    connect(&m_live, &LiveState::jobsChanged, this, &ChatJobsList::rebuild);
    // The signal reports later changes only; this call shows the jobs that already exist.
    rebuild();
}

void ChatJobsList::rebuild()
{
    // Deleting a row also takes it out of the layout. It happens at once, so pointers obtained
    // from rows() dangle after a rebuild.
    for (ChatJobRow* row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    for (const AgentJob& job : ChatJobsListModel::visibleJobs(m_live.jobs())) {
        auto* row = new ChatJobRow(job, this);
        m_rowsLayout->addWidget(row);
        m_rows.append(row);
    }
}
