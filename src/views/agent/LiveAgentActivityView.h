#pragma once

#include "models/DerozuActiveTask.h"
#include "views/agent/LiveActivityFeedLog.h"
#include "views/common/CoalescedCall.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class AgentTaskManager;
class ChatPanelActions;
class CopyToolbarButton;
class DeepReasoningTimelineView;
class DerozuTaskRowView;
class LiveState;
class QAbstractButton;
class QLabel;
class QVBoxLayout;
class RunCommands;
class UserTaskQueue;

// The "Live Agent Activity" console: a header with the run mark, the live status, the
// working badge, Stop all and Copy; the reasoning timeline of the run, always unfolded,
// with the user's to-dos; the running and queued agents, each with its own stop badge;
// and the feed log. It owns only the unfolded thoughts and the following flag; the rest
// is drawn from the engine and the to-do queue on each of their changes.
class LiveAgentActivityView : public QWidget {
    Q_OBJECT

public:
    // `live`, `runs`, `chatPanel` and `tasks` are the engine's parts; the view stops asking
    // them once the live state is gone.
    LiveAgentActivityView(const LiveState& live, RunCommands& runs, ChatPanelActions& chatPanel,
                          const AgentTaskManager& tasks, const UserTaskQueue& todos, QWidget* parent = nullptr);
    ~LiveAgentActivityView() override;

    const LiveActivityPanelState& panelState() const { return m_state; }

    // Drawn parts, for tests; hidden when not shown.
    QWidget* busyDots() const { return m_dots; }
    QLabel* idleSymbol() const { return m_idleSymbol; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* workingBadge() const { return m_badge; }
    QAbstractButton* stopAllButton() const { return m_stopAll; }
    CopyToolbarButton* copyButton() const { return m_copy; }
    QWidget* reasoningPanel() const { return m_reasoning; }
    DeepReasoningTimelineView* timeline() const { return m_timeline; }
    QWidget* strip() const { return m_strip; }
    QLabel* stripLabel() const { return m_stripLabel; }
    QList<DerozuTaskRowView*> stripRows() const;
    QList<QAbstractButton*> stripStopButtons() const;
    LiveActivityFeedLog* feedLog() const { return m_feed; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshHeader();
    void refreshReasoning();
    void rebuildStrip();

    QPointer<const LiveState> m_live;
    RunCommands& m_runs;
    ChatPanelActions& m_chatPanel;
    QPointer<const AgentTaskManager> m_tasks;
    QPointer<const UserTaskQueue> m_todos;
    LiveActivityPanelState m_state;

    QWidget* m_dots = nullptr;
    QLabel* m_idleSymbol = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_badge = nullptr;
    QAbstractButton* m_stopAll = nullptr;
    CopyToolbarButton* m_copy = nullptr;
    QWidget* m_reasoning = nullptr;
    DeepReasoningTimelineView* m_timeline = nullptr;
    QWidget* m_stripDivider = nullptr;
    QWidget* m_strip = nullptr;
    QLabel* m_stripLabel = nullptr;
    QVBoxLayout* m_stripRows = nullptr;
    QList<QPointer<QWidget>> m_stripRowWidgets;
    QList<QPointer<DerozuTaskRowView>> m_stripRowViews;
    QList<QPointer<QAbstractButton>> m_stripStops;
    std::optional<QList<DerozuActiveTask>> m_stripTasks; // as the strip shows them
    // The engine publishes a step one signal at a time; these run once per batch.
    // While the console waits hidden (its panel kept aside in the centre column) the
    // timeline and the strip are not rebuilt: they catch up when it is shown.
    bool m_reasoningStale = false;
    bool m_stripStale = false;
    CoalescedCall m_reasoningLater{*this, [this] {
        m_reasoningStale = !isVisible();
        if (!m_reasoningStale)
            refreshReasoning();
    }};
    CoalescedCall m_stripLater{*this, [this] {
        m_stripStale = !isVisible();
        if (!m_stripStale)
            rebuildStrip();
    }};
    LiveActivityFeedLog* m_feed = nullptr;
};
