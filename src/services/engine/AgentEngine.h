#pragma once

#include <QObject>

class AgentTaskManager;

// The one agent engine of the application: it runs the agent's work and publishes its
// state for the views and the services that watch it.
class AgentEngine : public QObject {
    Q_OBJECT
    // True while any foreground, background or concurrent agent work is active.
    Q_PROPERTY(bool isRunning READ isRunning WRITE setIsRunning NOTIFY isRunningChanged)

public:
    explicit AgentEngine(QObject* parent = nullptr);
    ~AgentEngine() override;

    bool isRunning() const { return m_isRunning; }
    void setIsRunning(bool running);

    // True while the engine runs or any of its concurrent tasks does: the work that
    // keeps the models loaded.
    bool hasRunningWork() const;

    // The registry of the engine's concurrent agent tasks, created with the engine.
    AgentTaskManager& taskManager() const { return *m_taskManager; }

Q_SIGNALS:
    void isRunningChanged(bool running);

private:
    bool m_isRunning = false;
    AgentTaskManager* m_taskManager; // child object
};
