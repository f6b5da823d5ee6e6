#pragma once

#include "views/chat/ChatStatusStrip.h"

#include <QList>
#include <QWidget>

class LiveState;
class MissionCoordinator;
class RunCommands;
class AgentSectionCard;
class ChatJobsList;
class ChatStatusActivityRows;
class ChatStatusCardBody;
class ChatStatusToolLog;
class ChatStatusWorkerRows;
class HyperNodeProgressView;
class JobProgressBarView;
class PlansThoughtsView;
class QLabel;
class QScrollArea;
class StudioPreferences;
class TaskQueuePanelView;
class UserTaskQueue;

// The chat panel's status column: "STATUS" over one scrolling stack of nine cards that
// show what the agent does now (workers, thoughts, to-dos, activity, workers again,
// progress, jobs, army, tool output). It keeps nothing of its own; every card follows
// the engine, the to-do queue and the preferences as they publish. Its few controls
// (stop a worker, edit the to-dos, the worker count) go to the engine, the queue and
// the preferences.
class ChatStatusColumn : public QWidget {
    Q_OBJECT
public:
    ChatStatusColumn(const LiveState& live, RunCommands& runs, const MissionCoordinator& missions, StudioPreferences& prefs,
                     const UserTaskQueue& queue, QWidget* parent = nullptr);

    QLabel* headerLabel() const { return m_header; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The nine cards, top to bottom.
    const QList<AgentSectionCard*>& cards() const { return m_cards; }

    ChatStatusCardBody* workersBody() const { return m_workers; }
    PlansThoughtsView* plansThoughts() const { return m_plans; }
    TaskQueuePanelView* todos() const { return m_todos; }
    ChatStatusCardBody* activityBody() const { return m_activity; }
    ChatStatusCardBody* progressBody() const { return m_progress; }
    // The cards' contents are made when they first leave idle, or here when asked for.
    JobProgressBarView* progressView() const;
    ChatStatusCardBody* jobsBody() const { return m_jobs; }
    ChatJobsList* jobsList() const;
    ChatStatusCardBody* armyBody() const { return m_army; }
    HyperNodeProgressView* armyView() const;
    ChatStatusToolLog* toolLog() const { return m_toolLog; }

    // One mark per card for the folded column: busy while the card shows something (a
    // card that always shows its content, while a run goes on).
    QList<ChatStatusStrip::Mark> marks() const;

Q_SIGNALS:
    void marksChanged();

private:
    void addCard(const QString& title, const QString& icon, const QColor& tint, QWidget* content,
                 const ChatStatusCardBody* body = nullptr);
    void refreshIdleStates();

    const LiveState& m_live;
    const MissionCoordinator& m_missions;
    QLabel* m_header = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_stack = nullptr;
    QList<AgentSectionCard*> m_cards;
    QList<ChatStatusStrip::Mark> m_cardMarks; // busy left out: read afresh
    QList<const ChatStatusCardBody*> m_cardBodies; // null for a card without an idle line
    ChatStatusCardBody* m_workers = nullptr;
    PlansThoughtsView* m_plans = nullptr;
    TaskQueuePanelView* m_todos = nullptr;
    ChatStatusCardBody* m_activity = nullptr;
    ChatStatusCardBody* m_progress = nullptr;
    ChatStatusCardBody* m_jobs = nullptr;
    ChatStatusCardBody* m_army = nullptr;
    ChatStatusToolLog* m_toolLog = nullptr;
};
