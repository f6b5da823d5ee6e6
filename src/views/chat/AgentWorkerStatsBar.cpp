/*
 * Lays an icon and four texts in one row on a painted card, and keeps each text current through a
 * refresh method of its own. The constructor connects the sources' change signals to these
 * methods, then runs each once, since the signals tell only of later changes. Each refresh reads
 * its source afresh, so they may run in any order. The sources are held by reference and must
 * outlive the bar.
 */
#include "views/chat/AgentWorkerStatsBar.h"

#include "services/engine/live/LiveState.h"
#include "services/foundation/StudioPreferences.h"
#include "services/routing/ModelRegistry.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/agent/JobProgressBarViewModel.h"
#include "views/chat/ChatPanelHeader.h"
#include "views/chat/ChatPanelText.h"
#include "views/common/LineClampedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <algorithm>

namespace {

constexpr qreal kStatsBarTextPoints = 12.5;
constexpr qreal kStatsBarRadius = 8;
// Three figures side by side in the caption text style: wider than the text is high.
constexpr int kStatsBarSymbol = 12;

} // namespace

AgentWorkerStatsBar::AgentWorkerStatsBar(const LiveState& live, ModelRegistry& registry, StudioPreferences& prefs,
                                         QWidget* parent)
    : QWidget(parent)
    , m_live(live)
    , m_registry(registry)
    , m_prefs(prefs)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);

    m_icon = new QLabel(this);
    m_icon->setPixmap(StudioIcons::pixmap(QStringLiteral("person.3"), StudioTheme::accent(), kStatsBarSymbol));
    row->addWidget(m_icon, 0, Qt::AlignVCenter);

    m_army = ChatPanelText::clamped(QString(), 1, StudioFonts::system(kStatsBarTextPoints, QFont::DemiBold),
                                    StudioTheme::primaryText(), this);
    row->addWidget(m_army, 0, Qt::AlignVCenter);
    m_running = ChatPanelText::label(QString(), StudioFonts::system(kStatsBarTextPoints), StudioTheme::systemGreen(),
                                     this);
    row->addWidget(m_running, 0, Qt::AlignVCenter);
    m_model = ChatPanelText::clamped(QString(), 1, StudioFonts::system(kStatsBarTextPoints), StudioTheme::muted(), this);
    row->addWidget(m_model, 0, Qt::AlignVCenter);
    // The connection line is the long one: it takes what the army and the model leave,
    // at the row's trailing end, and is the text cut short where the row is narrow.
    m_connection = ChatPanelText::clamped(QString(), 1, StudioFonts::system(kStatsBarTextPoints),
                                          StudioTheme::systemOrange(), this);
    // Ignored makes the layout disregard this label's size hint, so a long line cannot widen the
    // bar. As the only item with a stretch factor, it gets the width left over; the vertical
    // policy stays as it was.
    QSizePolicy yielding = m_connection->sizePolicy();
    yielding.setHorizontalPolicy(QSizePolicy::Ignored);
    m_connection->setSizePolicy(yielding);
    m_connection->setLineAlignment(Qt::AlignRight);
    row->addWidget(m_connection, 1, Qt::AlignVCenter);

    connect(&m_live, &LiveState::jobProgressChanged, this, &AgentWorkerStatsBar::refreshArmy);
    connect(&m_live, &LiveState::jobsChanged, this, &AgentWorkerStatsBar::refreshRunning);
    connect(&m_live, &LiveState::connectionLineChanged, this, &AgentWorkerStatsBar::refreshConnection);
    // The model text depends on the switch, the profiles and the active ID, so a change in one of
    // the three must refresh it; a renamed active profile shows its new name this way.
    connect(&m_prefs, &StudioPreferences::useAllModelsEnabledChanged, this, &AgentWorkerStatsBar::refreshModel);
    connect(&m_registry, &ModelRegistry::profilesChanged, this, &AgentWorkerStatsBar::refreshModel);
    connect(&m_registry, &ModelRegistry::activeProfileIDChanged, this, &AgentWorkerStatsBar::refreshModel);
    refreshArmy();
    refreshRunning();
    refreshModel();
    refreshConnection();
}

// Compares the status alone: running, queued, running gives 2, and an empty list gives 0.
int AgentWorkerStatsBar::runningJobsCount(const QList<AgentJob>& jobs)
{
    return int(std::count_if(jobs.begin(), jobs.end(),
                             [](const AgentJob& job) { return job.status == JobStatus::running; }));
}

void AgentWorkerStatsBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    StudioStyle::paintCard(painter, rect(), kStatsBarRadius, StudioTheme::panel(), StudioTheme::border());
}

void AgentWorkerStatsBar::refreshArmy()
{
    m_army->setText(JobProgressBarViewModel::workerArmyLabel(m_live.jobProgress()));
}

void AgentWorkerStatsBar::refreshRunning()
{
    const int running = runningJobsCount(m_live.jobs());
    m_running->setText(tr("%1 running").arg(running));
    // At 0 the label is hidden and the layout closes its gap; from 1 on it reads "1 running".
    m_running->setVisible(running >= 1);
}

void AgentWorkerStatsBar::refreshModel()
{
    // The switch wins: the active profile is asked for only while the switch is off.
    m_model->setText(m_prefs.useAllModelsEnabled() ? QStringLiteral("All Models") : m_registry.activeProfile().name);
}

void AgentWorkerStatsBar::refreshConnection()
{
    const QString& line = m_live.connectionLine();
    m_connection->setText(line);
    // The colour is worked out from the line, so it is set anew with each text; the orange given
    // at construction lasts only until the first refresh.
    m_connection->setColor(ChatPanelHeader::connectionColor(line));
    m_connection->setVisible(!line.isEmpty());
}
