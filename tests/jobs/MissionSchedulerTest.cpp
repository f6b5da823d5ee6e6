#include "services/jobs/MissionScheduler.h"

#include "services/jobs/MissionManifestStore.h"
#include "support/InstalledStudioFixture.h"
#include "support/MissionSamples.h"
#include "support/TestClock.h"

#include <QDir>
#include <QFile>

namespace {

using MissionSamples::job;
using S = MissionJobStatus;

class MissionSchedulerTest : public InstalledStudioFixture {
protected:
    void SetUp() override
    {
        InstalledStudioFixture::SetUp();
        project = projects + "/Shop";
        ASSERT_TRUE(QDir().mkpath(project));
    }

    MissionScheduler scheduler(QList<MissionJob> jobs, const QString& status = "running") const
    {
        return MissionScheduler(MissionSamples::manifest(std::move(jobs), status), project);
    }
    std::optional<MissionManifest> saved() const { return MissionManifestStore::load(project); }

    TestClock::Scope clock;
    QString project;
};

QStringList ids(const QList<MissionJob>& jobs)
{
    QStringList list;
    for (const MissionJob& job : jobs)
        list.append(job.id);
    return list;
}

TEST_F(MissionSchedulerTest, ReadyJobsGoOutAloneOrWithTheLeadsGroup)
{
    const std::optional<QString> none;
    const std::optional<QString> ui = QStringLiteral("ui");
    struct Case {
        const char* name;
        QList<MissionJob> jobs;
        QStringList next;
    };
    const Case cases[] = {
        {"lead's group gathers across others",
         {job("job-2", S::queued, {}, ui), job("job-4", S::queued, {}, none), job("job-3", S::queued, {}, ui)},
         {"job-2", "job-3"}},
        {"a lead without a group goes alone",
         {job("job-4", S::queued, {}, none), job("job-2", S::queued, {}, ui), job("job-3", S::queued, {}, ui)},
         {"job-4"}},
        {"another group waits",
         {job("job-2", S::queued, {}, ui), job("job-5", S::queued, {}, QStringLiteral("api"))},
         {"job-2"}},
        {"an empty group is no group",
         {job("job-2", S::queued, {}, QString()), job("job-3", S::queued, {}, QString())},
         {"job-2"}},
        {"a job waiting for its dependency is passed over",
         {job("job-1", S::running), job("job-2", S::queued, {"job-1"}, ui), job("job-3", S::queued, {}, ui)},
         {"job-3"}},
        {"a cycle never becomes ready",
         {job("job-1", S::blocked, {"job-2"}), job("job-2", S::blocked, {"job-1"})},
         {}},
        {"a dependency on no job is never satisfied", {job("job-1", S::queued, {"ghost"})}, {}},
        {"a failed dependency is not done", {job("job-1", S::failed), job("job-2", S::blocked, {"job-1"})}, {}},
        {"a done dependency releases the blocked job",
         {job("job-1", S::done), job("job-2", S::blocked, {"job-1"})},
         {"job-2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissionScheduler mission = scheduler(c.jobs);
        EXPECT_EQ(ids(mission.nextRunnableJobs()), c.next);
        // Handing jobs out marks none of them; only a released job changes, to queued.
        for (qsizetype i = 0; i < c.jobs.size(); ++i) {
            const S before = c.jobs[i].status;
            const S after = mission.manifest().jobs[i].status;
            EXPECT_TRUE(after == before || (before == S::blocked && after == S::queued)) << i;
        }
    }
}

TEST_F(MissionSchedulerTest, BlockedJobsAreReleasedOnlyWhileTheMissionRuns)
{
    const QList<MissionJob> jobs = {job("job-1", S::done), job("job-2", S::blocked, {"job-1"})};
    for (const char* status : {"paused", "draft", "approved", "Running"}) {
        SCOPED_TRACE(status);
        QFile::remove(MissionManifestStore::manifestPath(project));
        MissionScheduler mission = scheduler(jobs, status);
        EXPECT_TRUE(mission.nextRunnableJobs().isEmpty());
        EXPECT_EQ(mission.manifest().jobs[1].status, S::blocked);
        EXPECT_FALSE(saved()) << "nothing changed, nothing saved";
    }

    MissionScheduler running = scheduler(jobs);
    EXPECT_EQ(ids(running.nextRunnableJobs()), QStringList{"job-2"});
    EXPECT_EQ(running.manifest().jobs[1].status, S::queued);
    ASSERT_TRUE(saved());
    EXPECT_EQ(saved()->jobs[1].status, S::queued);
}

TEST_F(MissionSchedulerTest, MarksChangeTheFirstJobOfAnIdAndSaveEachTime)
{
    MissionScheduler mission = scheduler({job("job-1", S::failed), job("dup", S::queued), job("dup", S::queued)});
    mission.markRunning("dup");
    EXPECT_EQ(mission.manifest().jobs[1].status, S::running);
    EXPECT_EQ(mission.manifest().jobs[2].status, S::queued);
    EXPECT_EQ(saved()->jobs[1].status, S::running);

    mission.markDone("job-1");
    EXPECT_EQ(mission.manifest().jobs[0].status, S::done) << "a final status is overwritten too";
    mission.markFailed("dup", "first note");
    mission.markFailed("dup", "second note");
    EXPECT_EQ(saved()->jobs[1].rollbackNote, "second note");

    QFile::remove(MissionManifestStore::manifestPath(project));
    mission.markRunning("ghost");
    mission.markFailed("ghost", "note");
    EXPECT_FALSE(saved()) << "an unknown id saves nothing";
}

TEST_F(MissionSchedulerTest, NormalisingSortsWaitingJobsByTheirDependencies)
{
    MissionScheduler mission = scheduler({job("job-1", S::done), job("job-2", S::blocked, {"job-1"}),
                                          job("job-3", S::running, {"job-4"}), job("job-4", S::running),
                                          job("job-5", S::queued, {"job-3"}), job("job-6", S::failed, {"ghost"})});
    mission.normalizeInitialStatuses();
    const QList<S> expected = {S::done, S::queued, S::blocked, S::running, S::blocked, S::failed};
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(mission.manifest().jobs[i].status, expected[i]) << i;
    EXPECT_EQ(saved()->jobs, mission.manifest().jobs);

    // Nothing to change still saves.
    QFile::remove(MissionManifestStore::manifestPath(project));
    MissionScheduler lone = scheduler({job("job-1", S::running)});
    lone.normalizeInitialStatuses();
    EXPECT_EQ(lone.manifest().jobs[0].status, S::running);
    EXPECT_TRUE(saved());
}

TEST_F(MissionSchedulerTest, TheMissionCompletesOnlyWhenEveryJobIsFinal)
{
    MissionScheduler waiting = scheduler({job("job-1", S::done), job("job-2", S::queued)});
    clock.clock().setNow(QDateTime(QDate(2027, 6, 1), QTime(8, 0), Qt::UTC));
    waiting.markMissionComplete();
    EXPECT_EQ(waiting.manifest().status, "running");
    ASSERT_TRUE(saved());
    EXPECT_EQ(saved()->status, "running");
    EXPECT_EQ(saved()->updatedAt, QDateTime(QDate(2027, 6, 1), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(waiting.manifest().updatedAt, MissionSamples::sampleDate()) << "the working copy keeps its stamp";

    MissionScheduler ended = scheduler({job("job-1", S::done), job("job-2", S::failed)});
    ended.markMissionComplete();
    EXPECT_EQ(saved()->status, "complete");
    MissionScheduler empty = scheduler({});
    empty.markMissionComplete();
    EXPECT_EQ(saved()->status, "complete");
}

TEST_F(MissionSchedulerTest, ProgressCountsWaitingJobsOfBothKindsTogether)
{
    const MissionScheduler mission = scheduler({job("job-1", S::done), job("job-2", S::failed),
                                                job("job-3", S::blocked, {"job-2"}), job("job-4", S::queued),
                                                job("job-5", S::running)});
    EXPECT_EQ(mission.progressSnapshot(), (MissionScheduler::Progress{1, 5, 1, 2}));
    EXPECT_EQ(mission.doneJobIDs(), QSet<QString>{"job-1"});
}

TEST_F(MissionSchedulerTest, TheGraphSummaryListsEveryJob)
{
    EXPECT_EQ(scheduler({}).dagLiveSummary(), "No manifest jobs.");
    MissionJob reviewer = job("job-4", S::queued, {}, QString());
    reviewer.ownerRole = MissionRole::review;
    const MissionScheduler mission = scheduler({job("job-1", S::done), job("job-3", S::blocked, {"job-1", "job-2"},
                                                                            QStringLiteral("ui")),
                                                reviewer});
    EXPECT_EQ(mission.dagLiveSummary(), "job-1 [done] ← ∅ · implement\n"
                                        "job-3 [blocked] ← job-1, job-2 · implement · group ui\n"
                                        "job-4 [queued] ← ∅ · review · group ");
}

TEST_F(MissionSchedulerTest, ResumeAndRefreshReadTheFile)
{
    MissionManifestStore::save(project, MissionSamples::manifest({job("job-1", S::queued)}, "draft"));
    EXPECT_EQ(MissionScheduler::resume(project), nullptr);
    MissionManifestStore::save(project, MissionSamples::manifest({job("job-1", S::done)}, "paused"));
    const std::shared_ptr<MissionScheduler> resumed = MissionScheduler::resume("~/DUZIVE/Projects/Shop");
    ASSERT_NE(resumed, nullptr) << "the jobs play no part";
    EXPECT_EQ(resumed->projectRoot(), project);

    MissionScheduler mission = scheduler({job("job-1", S::queued)});
    MissionManifestStore::save(project, MissionSamples::manifest({job("job-1", S::done)}, "paused"));
    mission.refreshFromDisk();
    EXPECT_EQ(mission.manifest().jobs[0].status, S::done);
    EXPECT_EQ(mission.manifest().status, "paused");
    QFile::remove(MissionManifestStore::manifestPath(project));
    mission.refreshFromDisk();
    EXPECT_EQ(mission.manifest().status, "paused") << "a missing file keeps the working copy";
}

} // namespace
