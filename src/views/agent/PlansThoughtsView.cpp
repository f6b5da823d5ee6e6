/*
 * Holds the log's inputs and its fold state, and derives from them what the header, the card list,
 * the empty line and the live line show. Setters store a value and then refresh the parts that
 * depend on it, through refreshHeader, applyBody or both. Folding runs through toggle, which
 * animates the body's maximum height while the view is visible. The live line's repeating tick
 * exists only while the view is running, unfolded and on screen, so a change to any of the three
 * ends in applyLiveSchedule.
 */
#include "views/agent/PlansThoughtsView.h"

#include "platform/Clock.h"
#include "theme/StudioFonts.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/agent/PlansThoughtsHeader.h"
#include "views/agent/PlansThoughtsList.h"
#include "views/agent/PlansThoughtsModel.h"
#include "views/common/HeightCachedLabel.h"

#include <QEasingCurve>
#include <QLabel>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <chrono>

namespace {

constexpr int kThoughtsFoldMs = 200;

QLabel* thoughtsItalicLine(const QFont& base, const QColor& color, QWidget* parent)
{
    auto* label = new HeightCachedLabel(parent);
    // Status text is shown literally, so characters that look like markup are not interpreted.
    label->setTextFormat(Qt::PlainText);
    QFont font = base;
    font.setItalic(true);
    label->setFont(font);
    label->setWordWrap(true);
    StudioStyle::setForeground(label, color);
    return label;
}

} // namespace

PlansThoughtsView::PlansThoughtsView(const QList<AgentThoughtEntry>& entries, bool isRunning,
                                     const std::optional<QDateTime>& startedAt, const QString& liveStatus,
                                     QWidget* parent)
    : QWidget(parent)
    , m_entries(entries)
    , m_isRunning(isRunning)
    , m_startedAt(startedAt)
    , m_liveStatus(liveStatus)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_header = new PlansThoughtsHeader(this);
    connect(m_header, &QAbstractButton::clicked, this, &PlansThoughtsView::toggle);
    column->addWidget(m_header);

    m_body = new QWidget(this);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(8);
    m_list = new PlansThoughtsList(m_body);
    body->addWidget(m_list);
    m_empty = thoughtsItalicLine(StudioFonts::caption(), StudioTheme::muted(), m_body);
    body->addWidget(m_empty);
    m_live = thoughtsItalicLine(StudioFonts::caption2(), StudioTheme::withOpacity(StudioTheme::muted(), 0.85), m_body);
    body->addWidget(m_live);
    column->addWidget(m_body);
    // Holds the header and body at the top when the view is taller than they need, as it is once
    // the body is folded.
    column->addStretch(1);

    m_list->setEntries(m_entries);
    refreshHeader();
    // No tick starts here even for an active run, because m_onScreen is false until the first
    // showEvent.
    applyBody();
}

PlansThoughtsView::~PlansThoughtsView() = default;

void PlansThoughtsView::setEntries(const QList<AgentThoughtEntry>& entries)
{
    if (entries == m_entries)
        return;
    m_entries = entries;
    m_list->setEntries(m_entries);
    applyBody();
}

void PlansThoughtsView::setRunning(bool isRunning)
{
    if (isRunning == m_isRunning)
        return;
    m_isRunning = isRunning;
    refreshHeader();
    applyBody();
}

void PlansThoughtsView::setStartedAt(const std::optional<QDateTime>& startedAt)
{
    // There is no check for an equal value: the header text also depends on the clock, so the same
    // start can read differently now.
    m_startedAt = startedAt;
    refreshHeader();
}

void PlansThoughtsView::setLiveStatus(const QString& liveStatus)
{
    if (liveStatus == m_liveStatus)
        return;
    m_liveStatus = liveStatus;
    m_live->setText(PlansThoughtsModel::liveStatusText(m_liveStatus));
}

void PlansThoughtsView::refreshHeader()
{
    m_header->setStatus(PlansThoughtsModel::headerStatus(m_isRunning, m_startedAt, Clock::shared().now()));
    m_header->setSpinning(m_isRunning);
}

void PlansThoughtsView::toggle()
{
    // Flipped before anything else, since the schedule and the end of the animation both read
    // m_expanded.
    m_expanded = !m_expanded;
    m_header->setExpanded(m_expanded);
    applyLiveSchedule();
    if (isVisible()) {
        animateBody(m_expanded);
    } else {
        m_body->setVisible(m_expanded);
    }
}

void PlansThoughtsView::applyBody()
{
    const bool hasEntries = !m_entries.isEmpty();
    m_list->setVisible(hasEntries);
    m_empty->setVisible(!hasEntries);
    m_empty->setText(PlansThoughtsModel::emptyText(m_isRunning));
    m_live->setVisible(m_isRunning);
    m_live->setText(PlansThoughtsModel::liveStatusText(m_liveStatus));
    // While the fold animation runs, it decides when the body disappears. Setting visibility here
    // would make a closing body vanish halfway when an entry arrives.
    if (!(m_fold && m_fold->state() == QAbstractAnimation::Running))
        m_body->setVisible(m_expanded);
    applyLiveSchedule();
}

void PlansThoughtsView::applyLiveSchedule()
{
    // The schedule lives only while the line is on screen: a hidden or folded log, or
    // an idle one, costs no timer.
    const bool wanted = PlansThoughtsModel::showsLiveStatus(m_isRunning, m_expanded) && m_onScreen;
    // The handle doubles as the flag for a running schedule. Leaving early when nothing changes
    // keeps an existing tick and its period instead of starting a second one.
    if (wanted == (m_liveTick != nullptr))
        return;
    if (!wanted) {
        m_liveTick.reset();
        return;
    }
    m_liveTick = Clock::shared().repeating(std::chrono::milliseconds(PlansThoughtsModel::kLiveLinePeriodMs), this,
                                           [this] {
                                               m_live->update();
                                               Q_EMIT liveLineRedrawn();
                                           });
}

void PlansThoughtsView::animateBody(bool opening)
{
    if (!m_fold) {
        m_fold = new QVariantAnimation(this);
        m_fold->setDuration(kThoughtsFoldMs);
        m_fold->setEasingCurve(QEasingCurve::InOutQuad);
        connect(m_fold, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { m_body->setMaximumHeight(value.toInt()); });
        connect(m_fold, &QVariantAnimation::finished, this, [this] {
            // Lifts the animated cap. Otherwise the body would stay limited to its last animated
            // height and cut off cards added later.
            m_body->setMaximumHeight(QWIDGETSIZE_MAX);
            // Reads the state at the end of the animation: a folded body is hidden only now, after
            // it has closed.
            m_body->setVisible(m_expanded);
        });
    }
    // Taken from the body as it stands, so a click in mid-animation turns back without a jump: a
    // body caught at 120 pixels while closing opens again from 120. A hidden body counts as 0.
    const int current = m_body->isVisible() ? m_body->height() : 0;
    // Stopping before the end does not emit finished, so the handler above cannot show or hide the
    // body for the interrupted run.
    m_fold->stop();
    int target = 0;
    if (opening) {
        // The cap goes on before the body is shown, or it would appear at full height for a
        // moment.
        m_body->setMaximumHeight(current);
        m_body->setVisible(true);
        // The body contains wrapping labels, so its height depends on the width. The layout has no
        // side margins, which makes the view's width the body's as well.
        target = m_body->hasHeightForWidth() ? m_body->heightForWidth(width()) : m_body->sizeHint().height();
    }
    m_fold->setStartValue(current);
    m_fold->setEndValue(target);
    m_fold->start();
}

void PlansThoughtsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_onScreen = true;
    // The clock has moved on while the view was hidden, so the elapsed time is worked out again.
    refreshHeader();
    applyLiveSchedule();
}

void PlansThoughtsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_onScreen = false;
    applyLiveSchedule();
}
