#pragma once

#include <QWidget>

class AgentEngine;
class WorkingTasksBar;

// The agent chat panel, the right-hand column of the main window; the main window sets
// its width. An empty column on the sidebar colour until the chat panel moves in, with
// the working tasks strip floating over its bottom-trailing corner.
class AgentCenterView : public QWidget {
    Q_OBJECT
public:
    explicit AgentCenterView(AgentEngine& engine, QWidget* parent = nullptr);

    WorkingTasksBar* workingTasksBar() const { return m_workingTasks; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WorkingTasksBar* m_workingTasks = nullptr;
};
