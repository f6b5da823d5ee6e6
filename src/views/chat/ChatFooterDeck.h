#pragma once

#include <QPointer>
#include <QWidget>

class AgentWorkerStatsBar;
class ChatPanelController;
class ChatQueueBar;
class LiveState;
class ModelRegistry;
class RunCommands;
class StudioPreferences;
class TaskQueuePanelView;
class UserTaskQueue;

// The foot of the chat column, top to bottom: the worker stats bar, the user's to-do
// list (the same queue and actions as the status column's "To-dos" card), the queue bar
// and the composer. Its own margins are zero: the panel's footer slot insets it.
class ChatFooterDeck : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRowSpacing = 8;
    static constexpr int kTodoSideInset = 16;

    // The deck takes ownership of `composer`, which may be null.
    ChatFooterDeck(const LiveState& live, RunCommands& runs, ModelRegistry& registry, StudioPreferences& prefs,
                   const UserTaskQueue& queue, ChatPanelController& controller, QWidget* composer, QWidget* parent = nullptr);

    AgentWorkerStatsBar* statsBar() const { return m_statsBar; }
    TaskQueuePanelView* todoPanel() const { return m_todos; }
    ChatQueueBar* queueBar() const { return m_queueBar; }
    QWidget* composer() const { return m_composer; }

private:
    AgentWorkerStatsBar* m_statsBar = nullptr;
    TaskQueuePanelView* m_todos = nullptr;
    ChatQueueBar* m_queueBar = nullptr;
    QPointer<QWidget> m_composer;
};
