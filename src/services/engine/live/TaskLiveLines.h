#pragma once

#include "models/AgentThinkingLine.h"
#include "models/AgentThoughtEntry.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

class ActivityRecorder;
class AgentTaskManager;
class LiveStateHost;
struct ParsedUserJob;

// A task's progress in its own row, and on the live surfaces as well while that task is
// the one the live state follows (the concurrent task holding the live slot, or the
// foreground task). Each call ends with the working-task rows rebuilt. Main thread only.
class TaskLiveLines {
public:
    // One thought of a task's opening brain plan.
    struct PlanThought {
        QString text;
        AgentThoughtPhase phase = AgentThoughtPhase::plan;
        std::optional<int> step = std::nullopt;
        std::optional<int> stepTotal = std::nullopt;
    };

    TaskLiveLines(ActivityRecorder& activity, AgentTaskManager& tasks, LiveStateHost& host);

    // One thinking line of the task.
    void taskPushThinking(const QUuid& taskID, const QString& text, AgentThinkingLineKind kind);
    // The task's sub-status and, when given, its title.
    void taskTouchLive(const QUuid& taskID, const QString& text, const std::optional<QString>& title = std::nullopt);
    // The task's opening brain plan: its thoughts, then its sub-status and plan line.
    void emitTaskBrainPlan(const QUuid& taskID, const ParsedUserJob& job);

    // The thoughts of a brain plan for the job, in order: the situation, a corrected
    // intent when normalising changed the prompt, the understanding, the plan header and
    // one entry per plan step.
    static QList<PlanThought> brainPlanThoughts(const ParsedUserJob& job);
    // The brain plan's closing thinking line.
    static QString brainPlanClosingLine(const ParsedUserJob& job);

private:
    ActivityRecorder& m_activity;
    AgentTaskManager& m_tasks;
    LiveStateHost& m_host;
};
