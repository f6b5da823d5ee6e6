/*
 * Covers the jobs card at three levels: the rules that turn a job into text and colour, the
 * clearing of finished jobs on a bare engine, and the card inside a shown panel. Jobs are put in
 * through the background part of the engine's runs and read back from the live view or from the
 * card's rows. The clear button works in the other direction, changing the engine's list, after
 * which the card has to follow. The tests fetch the rows again after such a change instead of
 * holding on to earlier ones.
 */
#include "views/ChatPanelTestFixture.h"

#include "platform/Text.h"
#include "theme/StudioTheme.h"
#include "views/chat/ChatJobsList.h"
#include "views/chat/ChatJobsListModel.h"
#include "views/chat/ChatStatusCardBody.h"
#include "views/chat/ChatStatusColumn.h"
#include "views/common/LineClampedLabel.h"

#include "support/RunPartsSeed.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

namespace {

// Each job gets an id of its own, so jobs with equal titles stay distinct. Step counts, tool and
// result keep their defaults until a test sets them.
AgentJob chatJob(const QString& title, JobStatus status, bool background = false)
{
    AgentJob job;
    job.id = QUuid::createUuid();
    job.title = title;
    job.status = status;
    job.isBackground = background;
    return job;
}

// Reduces a job list to its titles, so one comparison checks both which jobs are left and their
// order.
QStringList chatJobTitles(const QList<AgentJob>& jobs)
{
    QStringList titles;
    for (const AgentJob& job : jobs)
        titles.append(job.title);
    return titles;
}

// The rule takes jobs from the front and does not sort: of the titles 0 to 19 it keeps 0 to 11.
// "Newest" therefore depends on the list being ordered newest first.
TEST(ChatJobsListRules, ShowsTheTwelveNewest)
{
    QList<AgentJob> jobs;
    for (int i = 0; i < 20; ++i)
        jobs.append(chatJob(QString::number(i), JobStatus::queued));
    const QList<AgentJob> shown = ChatJobsListModel::visibleJobs(jobs);
    ASSERT_EQ(shown.size(), 12);
    EXPECT_EQ(shown.first().title, QStringLiteral("0"));
    EXPECT_EQ(shown.last().title, QStringLiteral("11"));
    // A list shorter than the limit comes back whole.
    EXPECT_EQ(ChatJobsListModel::visibleJobs(jobs.mid(0, 3)).size(), 3);
}

TEST(ChatJobsListRules, SecondLineAndDotPerStatus)
{
    namespace Model = ChatJobsListModel;
    AgentJob running = chatJob(QStringLiteral("r"), JobStatus::running);
    running.step = 3;
    running.maxSteps = 12;
    // With no current tool the line says "thinking" in the tool's place.
    EXPECT_EQ(Model::secondLine(running), QStringLiteral("step 3/12 · thinking"));
    running.currentTool = QStringLiteral("write_file");
    EXPECT_EQ(Model::secondLine(running), QStringLiteral("step 3/12 · write_file"));
    // A step beyond the maximum is printed as it is, 13/12, and not clamped.
    running.step = 13;
    running.maxSteps = 12;
    // A tool name may itself contain a placeholder. It must come through literally, which would
    // break if the numbers were filled into a text that already held the name.
    running.currentTool = QStringLiteral("%1 odd tool");
    EXPECT_EQ(Model::secondLine(running), QStringLiteral("step 13/12 · %1 odd tool"));
    running.step = 12000;
    running.maxSteps = 24000;
    // Large numbers are written without digit grouping.
    EXPECT_EQ(Model::secondLine(running), QStringLiteral("step 12000/24000 · %1 odd tool"));
    EXPECT_EQ(Model::secondLineColor(JobStatus::running), StudioTheme::systemGreen());

    struct Case {
        JobStatus status;
        const char* word;
        QColor dot;
    };
    const QList<Case> cases{{JobStatus::queued, "queued", StudioTheme::systemYellow()},
                            {JobStatus::done, "done", StudioTheme::systemBlue()},
                            {JobStatus::failed, "failed", StudioTheme::systemRed()},
                            {JobStatus::cancelled, "cancelled", QColor(142, 142, 147)}};
    // Outside a run the second line is the bare status word in the muted colour, so the dot
    // carries the difference in colour.
    for (const Case& c : cases) {
        EXPECT_EQ(Model::secondLine(chatJob(QStringLiteral("x"), c.status)), QString::fromUtf8(c.word));
        EXPECT_EQ(Model::dotColor(c.status), c.dot) << c.word;
        EXPECT_EQ(Model::secondLineColor(c.status), StudioTheme::muted()) << c.word;
    }
    EXPECT_EQ(Model::dotColor(JobStatus::running), StudioTheme::systemGreen());
}

TEST(ChatJobsListRules, ResultOnlyForFinishedJobsCutByCharacters)
{
    namespace Model = ChatJobsListModel;
    // 500 family emoji: one character each, eleven UTF-16 units.
    const QString family = QStringLiteral("👨‍👩‍👧‍👦");
    // This makes 500 characters but 5500 UTF-16 units. Cutting at 120 units would leave ten whole
    // families and a broken eleventh; cutting by characters keeps 120 whole ones, which is 1320
    // units.
    const QString longResult = family.repeated(500);
    AgentJob done = chatJob(QStringLiteral("d"), JobStatus::done);
    done.result = longResult;
    const std::optional<QString> cut = Model::resultLine(done);
    ASSERT_TRUE(cut);
    EXPECT_EQ(Text::length(*cut), 120);
    EXPECT_EQ(*cut, family.repeated(120));

    AgentJob failed = chatJob(QStringLiteral("f"), JobStatus::failed);
    failed.result = QStringLiteral("short");
    EXPECT_EQ(Model::resultLine(failed), QStringLiteral("short"));

    // Having a result is not enough: in these three states it is withheld, even for a cancelled
    // job, which has also ended.
    for (const JobStatus status : {JobStatus::queued, JobStatus::running, JobStatus::cancelled}) {
        AgentJob other = chatJob(QStringLiteral("o"), status);
        other.result = QStringLiteral("has a result");
        EXPECT_FALSE(Model::resultLine(other)) << toRaw(status).toStdString();
    }
    // An empty result and an absent one are treated alike, so neither yields a blank line.
    done.result = QString();
    EXPECT_FALSE(Model::resultLine(done));
    done.result.reset();
    EXPECT_FALSE(Model::resultLine(done));
}

// Failed and cancelled jobs go along with the done ones; the rest keep their relative order.
TEST(ChatJobsListEngine, ClearDoneJobsKeepsQueuedAndRunningInOrder)
{
    AgentEngine engine;
    RunPartsSeed(engine.runs()).background().setJobs({chatJob("a", JobStatus::running), chatJob("b", JobStatus::done), chatJob("c", JobStatus::queued),
                           chatJob("d", JobStatus::failed), chatJob("e", JobStatus::cancelled),
                           chatJob("f", JobStatus::running)});
    RunPartsSeed(engine.runs()).background().clearDoneJobs();
    EXPECT_EQ(chatJobTitles(engine.live().jobs()), (QStringList{"a", "c", "f"}));

    // Clearing again with nothing finished in the list must change nothing.
    RunPartsSeed(engine.runs()).background().clearDoneJobs();
    EXPECT_EQ(chatJobTitles(engine.live().jobs()), (QStringList{"a", "c", "f"}));

    RunPartsSeed(engine.runs()).background().setJobs({chatJob("x", JobStatus::done), chatJob("y", JobStatus::failed)});
    RunPartsSeed(engine.runs()).background().clearDoneJobs();
    EXPECT_TRUE(engine.live().jobs().isEmpty());
}

// A card's rows are made when it first has something to show: jobs that were there before
// the panel was made show at once, and the card made idle first lists later jobs too.
TEST_F(ChatPanelTest, JobsThatWereThereBeforeThePanelShowAtOnce)
{
    // The job is set before the panel is built, so no later change signal can be what fills the
    // card.
    RunPartsSeed(engine.runs()).background().setJobs({chatJob(QStringLiteral("early"), JobStatus::running, false)});
    ChatStatusColumn* column = showPanel().statusColumn();
    EXPECT_FALSE(column->jobsBody()->isIdle());
    EXPECT_FALSE(column->jobsBody()->idleLabel()->isVisible());
    ASSERT_TRUE(column->jobsBody()->content()->isVisible());
    ASSERT_EQ(column->jobsList()->rows().size(), 1);
    EXPECT_EQ(column->jobsList()->rows().first()->titleLabel()->text(), QStringLiteral("early"));

    // Taking the last job away has to bring the card back to its idle state, with the row area
    // hidden.
    RunPartsSeed(engine.runs()).background().setJobs({});
    EXPECT_TRUE(column->jobsBody()->isIdle());
    EXPECT_FALSE(column->jobsBody()->content()->isVisible());
}

TEST_F(ChatPanelTest, JobsCardListsRowsAndClearFinishedEmptiesIt)
{
    AgentCenterView& view = showPanel();
    ChatStatusColumn* column = view.statusColumn();
    EXPECT_TRUE(column->jobsBody()->isIdle());
    EXPECT_EQ(column->jobsBody()->idleLabel()->text(), QStringLiteral("None"));

    QList<AgentJob> jobs;
    // Job 0 runs, job 1 is done and in the background, and the other eighteen are done in the
    // foreground, so one list covers each kind of row.
    for (int i = 0; i < 20; ++i)
        jobs.append(chatJob(QStringLiteral("job %1").arg(i), i == 0 ? JobStatus::running : JobStatus::done, i == 1));
    jobs[0].step = 2;
    jobs[0].maxSteps = 8;
    jobs[1].result = QStringLiteral("Built and launched");
    RunPartsSeed(engine.runs()).background().setJobs(jobs);

    EXPECT_FALSE(column->jobsBody()->isIdle());
    const QList<ChatJobRow*> rows = column->jobsList()->rows();
    ASSERT_EQ(rows.size(), 12);
    EXPECT_EQ(rows[0]->titleLabel()->text(), QStringLiteral("job 0"));
    EXPECT_EQ(rows[0]->secondLineLabel()->text(), QStringLiteral("step 2/8 · thinking"));
    // Parts that do not apply are null pointers and not hidden labels, so callers must test them
    // before use.
    EXPECT_EQ(rows[0]->backgroundMarker(), nullptr);
    EXPECT_EQ(rows[0]->resultLabel(), nullptr);
    ASSERT_NE(rows[1]->backgroundMarker(), nullptr);
    EXPECT_EQ(rows[1]->backgroundMarker()->text(), QStringLiteral("BG"));
    ASSERT_NE(rows[1]->resultLabel(), nullptr);
    EXPECT_EQ(rows[1]->resultLabel()->text(), QStringLiteral("Built and launched"));
    EXPECT_EQ(rows[1]->resultLabel()->maxLines(), 3);
    EXPECT_EQ(rows[2]->resultLabel(), nullptr); // done without a result

    QPushButton* clear = column->jobsList()->clearFinishedButton();
    EXPECT_EQ(clear->text(), QStringLiteral("Clear finished"));
    EXPECT_TRUE(clear->isVisible());
    clear->click();
    // Clearing works on the engine's whole list and not just on the twelve rows shown: all
    // nineteen done jobs go, including the eight without a row, and the running one stays.
    ASSERT_EQ(engine.live().jobs().size(), 1);
    EXPECT_EQ(column->jobsList()->rows().size(), 1);

    // With no unfinished job left, the same button empties the list and the card falls back to
    // idle.
    RunPartsSeed(engine.runs()).background().setJobs({chatJob("done", JobStatus::done)});
    column->jobsList()->clearFinishedButton()->click();
    EXPECT_TRUE(engine.live().jobs().isEmpty());
    EXPECT_TRUE(column->jobsBody()->isIdle());
}

} // namespace
