#include "engine/live/LiveStateFixture.h"

#include "services/engine/live/TaskLiveLines.h"
#include "services/jobs/ParsedUserJob.h"

namespace {

class TaskLiveLinesTest : public LiveStateFixture {
protected:
    AgentTaskManager& tasks = parts.tasks;
    TaskLiveLines lines{parts.recorder, parts.tasks, parts.host};

    QUuid addRow()
    {
        AgentTaskManager::ManagedTask row;
        row.id = QUuid::createUuid();
        row.jobID = row.id;
        row.title = QStringLiteral("Row");
        row.status = DerozuTaskRunStatus::running;
        QList<AgentTaskManager::ManagedTask> rows = tasks.tasks();
        rows.append(row);
        tasks.setTasks(rows);
        return row.id;
    }
};

TEST_F(TaskLiveLinesTest, ATaskThatIsNotLiveWritesOnlyItsRowAndALiveOneBoth)
{
    const QUuid quiet = addRow();
    const QUuid watched = addRow();
    host.concurrentTask = watched;

    lines.taskPushThinking(quiet, QStringLiteral("Reading notes.md"), AgentThinkingLineKind::action);
    lines.taskTouchLive(quiet, QStringLiteral("Editing notes.md"), QStringLiteral("Notes"));
    EXPECT_EQ(tasks.task(quiet)->thinkingLines.size(), 1);
    EXPECT_EQ(tasks.task(quiet)->subStatus, QStringLiteral("Editing notes.md"));
    EXPECT_EQ(tasks.task(quiet)->title, QStringLiteral("Notes"));
    EXPECT_TRUE(live.thinkingLines().isEmpty());
    EXPECT_TRUE(live.compactLiveStatus().isEmpty());
    EXPECT_TRUE(tasks.task(watched)->thinkingLines.isEmpty());

    lines.taskPushThinking(watched, QStringLiteral("Building"), AgentThinkingLineKind::action);
    EXPECT_EQ(tasks.task(watched)->thinkingLines.size(), 1) << "the row keeps one copy";
    EXPECT_EQ(live.thinkingLines().size(), 1);
    EXPECT_EQ(live.compactLiveStatus(), QStringLiteral("Building"));
    EXPECT_EQ(tasks.task(quiet)->thinkingLines.size(), 1);

    // The foreground task is live too, with no concurrent task in the slot.
    host.concurrentTask.reset();
    host.foregroundTask = quiet;
    lines.taskTouchLive(quiet, QStringLiteral("Testing"));
    EXPECT_EQ(live.compactLiveStatus(), QStringLiteral("Testing"));
}

TEST_F(TaskLiveLinesTest, TheBrainPlanListsItsThoughtsThenSetsTheStatusAndThePlanLine)
{
    const QUuid id = addRow();
    host.foregroundTask = id;
    const ParsedUserJob job = ParsedUserJob::parse(QStringLiteral("add a dark mode toggle to the Notes app"),
                                                   std::nullopt);
    lines.emitTaskBrainPlan(id, job);

    const QList<AgentThoughtEntry> log = tasks.task(id)->thoughtLog;
    const qsizetype steps = job.planSteps().size();
    ASSERT_EQ(log.size(), 3 + steps + (ParsedUserJob::normalizePrompt(job.rawPrompt) != job.rawPrompt.trimmed() ? 1 : 0));
    EXPECT_TRUE(log.first().text.startsWith(QStringLiteral("SITUATION: ")));
    EXPECT_EQ(log.first().phase, AgentThoughtPhase::situation);
    const AgentThoughtEntry& header = log[log.size() - steps - 1];
    EXPECT_EQ(header.text, QStringLiteral("PLAN (%1 steps):").arg(steps));
    EXPECT_FALSE(header.stepIndex);
    if (steps > 0) {
        EXPECT_EQ(log.last().stepIndex, int(steps));
        EXPECT_EQ(log.last().stepTotal, int(steps));
        EXPECT_TRUE(log.last().text.startsWith(QString::number(steps) + QStringLiteral(". ")));
    }
    EXPECT_EQ(tasks.task(id)->title, job.workerDisplayTitle());
    EXPECT_EQ(tasks.task(id)->thinkingLines.last().text, TaskLiveLines::brainPlanClosingLine(job));
    EXPECT_EQ(tasks.task(id)->thinkingLines.last().kind, AgentThinkingLineKind::planning);
    EXPECT_EQ(live.thoughtLog().size(), log.size()) << "a live task's plan reaches the thought log too";
}

TEST(TaskBrainPlan, ACorrectedPromptAddsItsIntentLineAndAnEmptyDescriptionFallsBack)
{
    ParsedUserJob job;
    job.primaryAction = ParsedUserJob::PrimaryAction::addFeature;
    job.rawPrompt = QStringLiteral("  open da app when u done ");
    job.featureDescription = QStringLiteral("volume bar");
    QList<TaskLiveLines::PlanThought> thoughts = TaskLiveLines::brainPlanThoughts(job);
    ASSERT_GE(thoughts.size(), 4);
    EXPECT_EQ(thoughts[1].text, QStringLiteral("Corrected intent: ") + job.cleanedFeatureDescription());
    EXPECT_EQ(thoughts[1].phase, AgentThoughtPhase::understanding);
    EXPECT_EQ(TaskLiveLines::brainPlanClosingLine(job), QStringLiteral("Plan: ") + job.cleanedFeatureDescription());

    // Surrounding blanks alone are no correction.
    job.rawPrompt = QStringLiteral("  open the app  ");
    job.featureDescription.clear();
    thoughts = TaskLiveLines::brainPlanThoughts(job);
    EXPECT_TRUE(thoughts[1].text.startsWith(QStringLiteral("UNDERSTANDING:\n")));
    EXPECT_EQ(TaskLiveLines::brainPlanClosingLine(job), QStringLiteral("Plan: ") + job.workerActionSummary());
}

} // namespace
