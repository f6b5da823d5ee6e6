/*
 * Sends a task's progress along two paths: masked into the task's own row through the task
 * manager, and to the live surfaces through the recorder when the host says this is the live task.
 * A brain plan is first built as a plain list of thoughts from the parsed job, then sent along the
 * same two paths. The host is asked anew for each item, so nothing here remembers which task is
 * live.
 */
#include "services/engine/live/TaskLiveLines.h"

#include "platform/Text.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/LiveStateHost.h"
#include "services/foundation/SecretRedactor.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/jobs/ParsedUserJob.h"

TaskLiveLines::TaskLiveLines(ActivityRecorder& activity, AgentTaskManager& tasks, LiveStateHost& host)
    : m_activity(activity), m_tasks(tasks), m_host(host)
{
}

void TaskLiveLines::taskPushThinking(const QUuid& taskID, const QString& text, AgentThinkingLineKind kind)
{
    // Rows reach the views and the cloud like the live surfaces do.
    m_tasks.appendThinkingLine(taskID, SecretRedactor::redact(text), kind);
    // The row already has the line: the live surfaces take it without a second copy.
    if (m_host.isLiveTask(taskID))
        m_activity.pushThinkingForRow(std::nullopt, text, kind);
    // Comes last, and for tasks that are not live too, so that the rebuilt rows include the line
    // just added.
    m_activity.syncWorkingTasks();
}

void TaskLiveLines::taskTouchLive(const QUuid& taskID, const QString& text, const std::optional<QString>& title)
{
    // A title that was not given stays absent instead of becoming an empty string, so the task
    // manager can tell the two apart.
    m_tasks.updateSubStatus(taskID, SecretRedactor::redact(text),
                            title ? std::optional<QString>(SecretRedactor::redact(*title)) : std::nullopt);
    if (m_host.isLiveTask(taskID))
        m_activity.touchLiveActivityForRow(std::nullopt, text, title);
    m_activity.syncWorkingTasks();
}

void TaskLiveLines::emitTaskBrainPlan(const QUuid& taskID, const ParsedUserJob& job)
{
    // The loop itself does not rebuild the working-task rows; the two calls after it do, once the
    // thoughts are all in place.
    for (const PlanThought& thought : brainPlanThoughts(job)) {
        m_tasks.appendThought(taskID, SecretRedactor::redact(thought.text), thought.phase, thought.step,
                              thought.stepTotal);
        if (m_host.isLiveTask(taskID))
            m_activity.appendThought(thought.text, thought.phase, thought.step, thought.stepTotal);
    }
    taskTouchLive(taskID, job.initialWorkerSubStatus(), job.workerDisplayTitle());
    taskPushThinking(taskID, brainPlanClosingLine(job), AgentThinkingLineKind::planning);
}

QList<TaskLiveLines::PlanThought> TaskLiveLines::brainPlanThoughts(const ParsedUserJob& job)
{
    QList<PlanThought> thoughts;
    thoughts.append({QStringLiteral("SITUATION: ") + job.situationText(), AgentThoughtPhase::situation});
    // Compared with the trimmed prompt, not the raw one, so outer blanks that normalising drops do
    // not pass for a corrected intent.
    if (ParsedUserJob::normalizePrompt(job.rawPrompt) != Text::trimmed(job.rawPrompt))
        thoughts.append({QStringLiteral("Corrected intent: ") + job.cleanedFeatureDescription(),
                         AgentThoughtPhase::understanding});
    thoughts.append({QStringLiteral("UNDERSTANDING:\n") + job.understandingText(), AgentThoughtPhase::understanding});
    const QStringList steps = job.planSteps();
    const int total = int(steps.size());
    // The header carries no step numbers; the entries after it do. Three steps give "PLAN (3
    // steps):", then "1. …" marked as step 1 of 3, and so on. Without steps the header stands
    // alone with a count of 0.
    thoughts.append({QStringLiteral("PLAN (%1 steps):").arg(total), AgentThoughtPhase::plan});
    for (int i = 0; i < total; ++i)
        thoughts.append({QString::number(i + 1) + QStringLiteral(". ") + steps.at(i), AgentThoughtPhase::plan, i + 1,
                         total});
    return thoughts;
}

QString TaskLiveLines::brainPlanClosingLine(const ParsedUserJob& job)
{
    const QString description = job.cleanedFeatureDescription();
    // The worker's action summary fills in for an empty description, so that the line does not
    // have to end after "Plan: ".
    return QStringLiteral("Plan: ") + (description.isEmpty() ? job.workerActionSummary() : description);
}
