#pragma once

#include "models/AgentJob.h"

#include <QList>
#include <QWidget>

class LiveState;
class RunCommands;
class LineClampedLabel;
class QLabel;
class QPushButton;
class QVBoxLayout;

// One job of the status column's list: the status dot, the title, the step line or the
// status word, "BG" for a background job and a finished job's result.
class ChatJobRow : public QWidget {
    Q_OBJECT
public:
    explicit ChatJobRow(const AgentJob& job, QWidget* parent = nullptr);

    const AgentJob& job() const { return m_job; }
    LineClampedLabel* titleLabel() const { return m_title; }
    QLabel* secondLineLabel() const { return m_second; }
    QLabel* backgroundMarker() const { return m_background; }
    LineClampedLabel* resultLabel() const { return m_result; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AgentJob m_job;
    LineClampedLabel* m_title = nullptr;
    QLabel* m_second = nullptr;
    QLabel* m_background = nullptr;
    LineClampedLabel* m_result = nullptr;
};

// The content of the "Jobs" card: a row for each of the engine's twelve newest jobs and
// "Clear finished", which drops the jobs that have ended. Rebuilt whenever the engine
// publishes its jobs.
class ChatJobsList : public QWidget {
    Q_OBJECT
public:
    ChatJobsList(const LiveState& live, RunCommands& runs, QWidget* parent = nullptr);

    QList<ChatJobRow*> rows() const { return m_rows; }
    QPushButton* clearFinishedButton() const { return m_clear; }

private:
    void rebuild();

    const LiveState& m_live;
    RunCommands& m_runs;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<ChatJobRow*> m_rows;
    QPushButton* m_clear = nullptr;
};
