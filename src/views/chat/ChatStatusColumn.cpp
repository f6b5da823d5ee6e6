/*
 * Builds the stack of status cards and decides which of them are idle. Workers, activity,
 * progress, jobs and army each sit in a ChatStatusCardBody, whose maker creates the real view on
 * demand; the other cards get their views at once. Engine signals lead to refreshIdleStates(),
 * which asks ChatStatusRules or checks for empty lists, switches the bodies and then emits
 * marksChanged. A listener can answer that by calling marks(), which reads the idle flags back
 * from the same bodies.
 */
#include "views/chat/ChatStatusColumn.h"

#include "services/engine/live/LiveState.h"
#include "services/engine/missions/MissionCoordinator.h"
#include "services/engine/runs/RunCommands.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/UserTaskQueue.h"
#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"
#include "views/agent/AgentSectionCard.h"
#include "views/agent/HyperNodeProgressView.h"
#include "views/agent/JobProgressBarView.h"
#include "views/agent/PlansThoughtsEngineFeed.h"
#include "views/agent/PlansThoughtsView.h"
#include "views/agent/TaskQueuePanelView.h"
#include "views/chat/ChatJobsList.h"
#include "views/chat/ChatPanelText.h"
#include "views/chat/ChatStatusActivityRows.h"
#include "views/chat/ChatStatusCardBody.h"
#include "views/chat/ChatStatusRules.h"
#include "views/chat/ChatStatusToolLog.h"
#include "views/chat/ChatTodoPanel.h"
#include "views/common/SlimScrollBar.h"
#include "views/chat/ChatStatusWorkerRows.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

ChatStatusColumn::ChatStatusColumn(const LiveState& live, RunCommands& runs, const MissionCoordinator& missions,
                                   StudioPreferences& prefs, const UserTaskQueue& queue, QWidget* parent)
    : QWidget(parent)
    , m_live(live)
    , m_missions(missions)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = ChatPanelText::label(tr("STATUS"), StudioFonts::caption(QFont::Bold), StudioTheme::muted(), this);
    m_header->setContentsMargins(14, 10, 14, 6);
    column->addWidget(m_header);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    SlimScrollBar::apply(m_scroll->verticalScrollBar());
    m_stack = new QWidget(m_scroll);
    auto* cards = new QVBoxLayout(m_stack);
    cards->setContentsMargins(12, 0, 12, 10);
    cards->setSpacing(10);
    // The cards take the column's width even when a row inside would like more (a long
    // worker label, a busy progress line): that row is cut inside its card instead of
    // pushing every card past the column's edge.
    m_stack->setMinimumWidth(1);
    // setWidget() turns on the background fill of the widget it is given, so switching the fill
    // off has to come after this call.
    m_scroll->setWidget(m_stack);
    // The scroll area fills its widget's ground by default; the column's colour shows.
    m_stack->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    const QString idle = QStringLiteral("Idle");
    // The makers below may run long after this constructor has returned, so they capture pointers
    // to the objects themselves. Those objects must outlive the column.
    const LiveState* state = &live;
    RunCommands* commands = &runs;
    m_workers = new ChatStatusCardBody(idle, [state, commands] { return new ChatStatusWorkerRows(*state, *commands); });
    // The body is passed twice: once as the card's content and once as the source of its busy
    // mark. Cards without an idle line leave the second one out.
    addCard(QStringLiteral("Workers"), QStringLiteral("person.3.fill"), StudioTheme::systemGreen(), m_workers,
            m_workers);

    m_plans = new PlansThoughtsView(live.thoughtLog(), live.isRunning(), live.thinkingStartedAt(),
                                    live.compactLiveStatus());
    feedPlansThoughts(*m_plans, live);
    addCard(QStringLiteral("Plans & Thoughts"), QStringLiteral("brain.head.profile"), StudioTheme::systemPurple(),
            m_plans);

    m_todos = ChatTodoPanel::make(runs, queue, true);
    addCard(QStringLiteral("To-dos"), QStringLiteral("checklist"), StudioTheme::accent(), m_todos);

    m_activity = new ChatStatusCardBody(idle, [state] { return new ChatStatusActivityRows(*state); });
    addCard(QStringLiteral("Activity"), QStringLiteral("bolt.fill"), StudioTheme::systemOrange(), m_activity,
            m_activity);

    StudioPreferences* preferences = &prefs;
    m_progress = new ChatStatusCardBody(QStringLiteral("Ready"), [state, preferences] {
        auto* view = new JobProgressBarView(*preferences, true);
        view->setOnWorkerCountChange([preferences](int count) { preferences->setWorkerCount(count); });
        view->follow(*state);
        return view;
    });
    addCard(QStringLiteral("Progress"), QStringLiteral("chart.bar.fill"), StudioTheme::accent(), m_progress,
            m_progress);

    m_jobs = new ChatStatusCardBody(QStringLiteral("None"),
                                    [state, commands] { return new ChatJobsList(*state, *commands); });
    addCard(QStringLiteral("Jobs"), QStringLiteral("tray.full.fill"), StudioTheme::systemCyan(), m_jobs, m_jobs);

    const MissionCoordinator* coordinator = &missions;
    m_army = new ChatStatusCardBody(idle, [state, coordinator] {
        auto* view = new HyperNodeProgressView(true);
        view->follow(*state, *coordinator);
        return view;
    });
    addCard(QStringLiteral("Army"), QStringLiteral("point.3.connected.trianglepath.dotted"), StudioTheme::accent(),
            m_army, m_army);

    m_toolLog = new ChatStatusToolLog(live);
    addCard(QStringLiteral("Tools log"), QStringLiteral("terminal"), StudioTheme::accent(), m_toolLog);
    // The stretch takes up spare height so that a short stack stays at the top. It has to follow
    // the last addCard(), which appends to the same layout and would otherwise put a card beneath
    // the gap.
    cards->addStretch(1);

    // These signals cover the engine values that the idle tests read; isRunningChanged also
    // matters to marks() for cards without a body. The braced list compiles only while all its
    // signals have the same member pointer type.
    for (auto signal : {&LiveState::workerTabTasksChanged, &LiveState::activitiesChanged,
                        &LiveState::isRunningChanged, &LiveState::jobProgressChanged, &LiveState::jobsChanged})
        connect(&m_live, signal, this, &ChatStatusColumn::refreshIdleStates);
    // Sets the first state, so a card that already has something to show builds its content here.
    // Nobody outside can be connected to marksChanged yet, so an owner has to call marks() once
    // itself.
    refreshIdleStates();
}

// Builds the view if it does not exist yet, even while the card is idle. The cast is unchecked and
// relies on the maker given to m_progress, so the two must change together; the same goes for the
// two getters below.
JobProgressBarView* ChatStatusColumn::progressView() const
{
    return static_cast<JobProgressBarView*>(m_progress->content());
}

ChatJobsList* ChatStatusColumn::jobsList() const
{
    return static_cast<ChatJobsList*>(m_jobs->content());
}

HyperNodeProgressView* ChatStatusColumn::armyView() const
{
    return static_cast<HyperNodeProgressView*>(m_army->content());
}

// Cards appear in the order of the calls. Each call appends to m_cards, m_cardMarks and
// m_cardBodies, so that one index means the same card in all three; marks() depends on this.
void ChatStatusColumn::addCard(const QString& title, const QString& icon, const QColor& tint, QWidget* content,
                               const ChatStatusCardBody* body)
{
    auto* card = new AgentSectionCard(title, icon, tint, nullptr, content, m_stack);
    m_stack->layout()->addWidget(card);
    m_cards.append(card);
    m_cardMarks.append({title, icon, tint, false});
    m_cardBodies.append(body);
}

QList<ChatStatusStrip::Mark> ChatStatusColumn::marks() const
{
    // Works on a copy, so the stored marks keep busy at false. With one job listed, the jobs card
    // is not idle and its mark is busy; the to-dos card has a null body, so its mark follows
    // isRunning() instead.
    QList<ChatStatusStrip::Mark> marks = m_cardMarks;
    for (qsizetype i = 0; i < marks.size(); ++i)
        marks[i].busy = m_cardBodies[i] ? !m_cardBodies[i]->isIdle() : m_live.isRunning();
    return marks;
}

// Works out every body again whichever signal arrived, which is harmless since setting the same
// idle state twice changes nothing.
void ChatStatusColumn::refreshIdleStates()
{
    const bool noWorkers = m_live.workerTabTasks().isEmpty();
    m_workers->setIdle(noWorkers);
    m_activity->setIdle(m_live.activities().isEmpty());
    // If a run ends with the fraction at 0.4, the bar stays; the card goes back to its idle line
    // once the fraction is 0 and no run is on.
    m_progress->setIdle(!ChatStatusRules::showsProgress(m_live.isRunning(), m_live.jobProgress()));
    m_jobs->setIdle(m_live.jobs().isEmpty());
    // The mission is not published on its own: it changes together with the progress.
    m_army->setIdle(!ChatStatusRules::showsArmy(m_live.jobProgress(), m_missions.hyperMission()));
    // Comes last because marks() reads the idle flags set above. It is emitted on every refresh,
    // even when no mark has changed.
    Q_EMIT marksChanged();
}
