#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>

// The run state of one agent task.
enum class DerozuTaskRunStatus {
    running,
    done,
    failed,
    queued,
    cancelled,
};

// The engine's registry of its live agent tasks.
class AgentTaskManager : public QObject {
    Q_OBJECT
public:
    struct ManagedTask {
        QUuid id;
        QString title;
        DerozuTaskRunStatus status = DerozuTaskRunStatus::queued;
    };

    explicit AgentTaskManager(QObject* parent = nullptr);

    const QList<ManagedTask>& tasks() const { return m_tasks; }
    void setTasks(QList<ManagedTask> tasks);
    std::optional<ManagedTask> task(const QUuid& id) const;
    // The number of tasks whose status is running.
    int runningCount() const;

Q_SIGNALS:
    void tasksChanged();

private:
    QList<ManagedTask> m_tasks;
};
