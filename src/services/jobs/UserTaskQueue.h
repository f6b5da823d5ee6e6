#pragma once

#include "platform/Setting.h"
#include "services/jobs/UserTaskItem.h"

#include <QList>
#include <QObject>
#include <QUuid>
#include <functional>
#include <optional>

// The user's own persistent to-do list. It only keeps the list: which task runs, and
// when, is for its callers to decide. Every change is published (itemsChanged) and then
// written at once to the user defaults, so the list survives restarts; a task that was
// running when the program stopped comes back pending. Main thread only, no locks.
class UserTaskQueue : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<UserTaskItem> items READ items WRITE setItems NOTIFY itemsChanged)

public:
    // The list as one compact JSON array of five-key objects.
    static inline const Setting<QByteArray> storage{"duzive.userTaskQueue.v1", QByteArray()};

    // A queue over the stored list (read at once). The application's is the agent
    // engine's (its to-do driver owns it); tests may make their own.
    explicit UserTaskQueue(QObject* parent = nullptr);

    // Every task in insertion order, which breaks every tie of the orders below.
    const QList<UserTaskItem>& items() const { return m_items; }
    // Replaces the list and publishes it; persist() writes it.
    void setItems(const QList<UserTaskItem>& items);
    void persist();

    // A new pending task; a blank title becomes "Untitled task".
    UserTaskItem add(const QString& title, UserTaskPriority priority);
    void remove(const QUuid& id);
    // Only a pending or running task is cancelled.
    void cancel(const QUuid& id);
    // Only a failed or cancelled task goes back to pending.
    void requeue(const QUuid& id);
    void setPriority(const QUuid& id, UserTaskPriority priority);
    // These three set the status whatever it was.
    void markRunning(const QUuid& id);
    void markCompleted(const QUuid& id);
    void markFailed(const QUuid& id);

    // The pending task to run next: highest priority, then oldest.
    std::optional<UserTaskItem> nextPending() const;
    // What the panels show: pending, running and failed tasks, plus completed and
    // cancelled ones created within the last 120 seconds, in display order.
    QList<UserTaskItem> displayItems() const;
    // The pending and running tasks, in stored order.
    QList<UserTaskItem> visibleItems() const;
    std::optional<UserTaskItem> runningItem() const;
    // Pending, running and failed tasks.
    int todoCount() const;

    // Running first, then pending, then every finished task in one group; within a
    // group higher priority first, then older first; stable.
    static QList<UserTaskItem> sortForDisplay(QList<UserTaskItem> items);

Q_SIGNALS:
    void itemsChanged();

private:
    void load();
    // The index of the first task with this id, or -1.
    qsizetype indexOf(const QUuid& id) const;
    // Applies `change` to the first task with this id and publishes and writes the
    // list, unless there is no such task or `change` returns false (nothing changed).
    void updateFirst(const QUuid& id, const std::function<bool(UserTaskItem&)>& change);
    void setStatus(const QUuid& id, UserTaskStatus status);

    QList<UserTaskItem> m_items;
};
