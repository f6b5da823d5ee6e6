#pragma once

#include "services/jobs/UserTaskItem.h"

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>

class PlainButton;
class QLabel;
class QVBoxLayout;
class TaskQueuePanelViewAddSheet;
class TaskQueuePanelViewRow;
class UserTaskQueue;

// The user's to-do queue: a header with the number of open to-dos and "Add Task", then
// one row per to-do in the queue's display order, and the "Add to-do" sheet. The panel
// never changes the queue: every action goes to its owner through a callback, and the
// panel redraws when the queue publishes its items.
//
// Standalone, it is a card of its own with per-row actions; embedded (inside another
// card) it is plain, smaller, without row actions, and folds under a chevron.
//
// Finished to-dos leave the list only when the panel redraws after their two minutes
// are up (the queue decides which are shown); the panel has no timer of its own.
class TaskQueuePanelView : public QWidget {
    Q_OBJECT
public:
    using IdAction = std::function<void(const QUuid&)>;
    using PriorityAction = std::function<void(const QUuid&, UserTaskPriority)>;
    using AddAction = std::function<void(const QString&, UserTaskPriority)>;

    TaskQueuePanelView(const UserTaskQueue& queue, bool embedded, IdAction onCancel, IdAction onDelete,
                       PriorityAction onPriority, AddAction onAdd, IdAction onRetry = {},
                       QWidget* parent = nullptr);
    ~TaskQueuePanelView() override;

    bool isEmbedded() const { return m_embedded; }

    // Reads the queue again; owners call it when they redraw.
    void redraw();

    bool isExpanded() const { return m_expanded; }
    // The chevron's action (embedded form only).
    void toggleExpanded();

    // "Add Task": an empty title, priority Normal, and the sheet shown.
    void openAddSheet();
    // "Add" in the sheet: hands the trimmed title on and closes, or keeps the sheet
    // open when nothing but white space was typed.
    void submitAddSheet();
    bool isAddSheetShown() const { return m_showAddSheet; }
    const QString& newTitle() const { return m_newTitle; }
    UserTaskPriority newPriority() const { return m_newPriority; }

    // The parts as drawn, for the owner's tests; null when absent.
    QList<TaskQueuePanelViewRow*> rowViews() const;
    QLabel* countBadge() const { return m_badge; }
    QLabel* emptyLabel() const { return m_empty; }
    PlainButton* addTaskButton() const { return m_addTask; }
    PlainButton* chevronButton() const { return m_chevron; }
    TaskQueuePanelViewAddSheet* addSheet() const { return m_sheet; }
    // How many redraws changed the sequence of displayed statuses (and so animated).
    int animatedRedraws() const { return m_animatedRedraws; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildHeader(QVBoxLayout* stack);
    void closeAddSheet();
    void fadeIn(QWidget* row);
    void fadeOut(TaskQueuePanelViewRow* row);

    QPointer<const UserTaskQueue> m_queue;
    const bool m_embedded;
    IdAction m_onCancel;
    IdAction m_onDelete;
    PriorityAction m_onPriority;
    AddAction m_onAdd;
    IdAction m_onRetry;

    bool m_showAddSheet = false;
    QString m_newTitle;
    UserTaskPriority m_newPriority = UserTaskPriority::normal;
    bool m_expanded = true;

    QVBoxLayout* m_stack = nullptr;
    PlainButton* m_chevron = nullptr;
    QLabel* m_chevronIcon = nullptr;
    QLabel* m_badge = nullptr;
    PlainButton* m_addTask = nullptr;
    QLabel* m_empty = nullptr;
    QList<TaskQueuePanelViewRow*> m_rows;
    QList<UserTaskStatus> m_lastStatuses;
    bool m_drawnOnce = false;
    int m_animatedRedraws = 0;
    TaskQueuePanelViewAddSheet* m_sheet = nullptr;
};
