/*
 * Drives the mission progress reporter through a real engine fixture and checks what the user
 * would see: the progress bar, the activity feed, the hyper log and the assistant's chat messages.
 * Tests hand a list of jobs to a scheduler bound to one project folder, trigger a sync, completion
 * check or restore, and then read the results from the engine's live state. Completion and restore
 * also go through the manifest saved on disk, so those tests compare the stored copy with the
 * loaded one. Several tests load one mission after another on the same engine, so chat and
 * progress left by an earlier step persist until a test resets them.
 */
#include "services/engine/missions/MissionProgress.h"

#include "engine/EngineFixture.h"
#include "services/foundation/StudioLog.h"
#include "services/jobs/MissionManifestStore.h"
#include "services/jobs/MissionScheduler.h"
#include "support/MissionSamples.h"
#include "support/RunPartsSeed.h"

#include <QDir>
#include <QFile>

namespace {

using MissionSamples::job;
using S = MissionJobStatus;

// The project folder is created before each test body runs, because the restore and completion
// tests save and read a manifest under it.
class MissionProgressTest : public EngineFixture {
protected:
    MissionProgressTest()
    {
        project = home.home() + "/DUZIVE/Projects/Shop";
        QDir().mkpath(project);
    }

    MissionProgress& progress() { return engine.missionProgress(); }
    // Replaces whatever mission is loaded, so a test can call it repeatedly to move from one set
    // of jobs to the next. It goes straight to the scheduler and does not write the manifest to
    // disk itself.
    void load(QList<MissionJob> jobs, const QString& status = "running")
    {
        engine.missions().resumeManifest(
            std::make_shared<MissionScheduler>(MissionSamples::manifest(std::move(jobs), status), project));
    }
    // Keeps chat order, so last() is the newest assistant message and an exact list comparison
    // also proves that no extra message was posted.
    QStringList assistantTexts() const
    {
        QStringList texts;
        for (const ChatMessage& message : engine.live().messages()) {
            if (message.role == ChatMessageRole::assistant)
                texts.append(message.text);
        }
        return texts;
    }
    // The latest feed row of a title (the hyper log mirrors its lines into rows of its own).
    LiveActivityFeedEntry feedTitled(const QString& title) const
    {
        const QList<LiveActivityFeedEntry>& feed = engine.live().liveActivityFeed();
        // Searching from the back matters when a title occurs twice, as in the completion test,
        // where the second case must not match the first case's row.
        for (auto entry = feed.crbegin(); entry != feed.crend(); ++entry) {
            if (entry->title == title)
                return *entry;
        }
        // Records a failure without stopping the test; the default entry returned next then makes
        // the caller's own comparisons fail too.
        ADD_FAILURE() << "no feed row " << title.toStdString();
        return {};
    }

    QString project;
};

TEST_F(MissionProgressTest, TheGraphPreviewListsDependentJobsOnly)
{
    // A single job without dependencies has no graph to show, so neither the feed nor the log may
    // gain a row.
    progress().emitManifestDAGPreviewIfNeeded(MissionSamples::manifest({job("job-1", S::queued)}));
    EXPECT_TRUE(engine.live().liveActivityFeed().isEmpty());
    EXPECT_TRUE(engine.live().hyperMissionLog().isEmpty());

    QList<MissionJob> jobs{job("job-0", S::queued)};
    // Eight dependent jobs exceed the preview's limit: the count still says 8, but job-7 and job-8
    // are not listed. For i = 1 both dependencies are job-0, and the duplicate is printed as
    // given. job-0 itself depends on nothing and is left out of count and list.
    for (int i = 1; i <= 8; ++i)
        jobs.append(job("job-" + QString::number(i), S::blocked, {"job-0", "job-" + QString::number(i - 1)}));
    progress().emitManifestDAGPreviewIfNeeded(MissionSamples::manifest(jobs));
    const LiveActivityFeedEntry graph = feedTitled("Mission DAG");
    EXPECT_EQ(graph.kind, LiveActivityFeedKind::controller);
    EXPECT_EQ(graph.progress, std::nullopt);
    EXPECT_EQ(graph.detail, "8 dependent jobs · job-1 ← job-0,job-0 | job-2 ← job-0,job-1 | job-3 ← job-0,job-2 | "
                                 "job-4 ← job-0,job-3 | job-5 ← job-0,job-4 | job-6 ← job-0,job-5");
    EXPECT_EQ(engine.live().hyperMissionLog(),
              (QStringList{"Mission DAG:", "  job-1 ← job-0,job-0", "  job-2 ← job-0,job-1", "  job-3 ← job-0,job-2",
                           "  job-4 ← job-0,job-3", "  job-5 ← job-0,job-4", "  job-6 ← job-0,job-5"}));
    EXPECT_TRUE(assistantTexts().isEmpty()) << "the preview stays out of the chat";
}

TEST_F(MissionProgressTest, ProgressFollowsTheLoadedMissionsJobCounts)
{
    JobProgressSnapshot before = engine.live().jobProgress();
    // Recognisable values, so that a sync without a mission, and later one with an empty mission,
    // can be shown to leave them alone.
    before.fraction = 0.3;
    before.phase = "Earlier";
    before.detail = "earlier detail";
    engine.progress().setJobProgress(before);
    progress().syncManifestProgress();
    EXPECT_EQ(engine.live().jobProgress(), before) << "no mission, nothing changes";

    // With zero jobs there is no ratio to compute: fraction, phase and detail keep their earlier
    // values, while hyper mode is switched on and the stale log line is cleared.
    load({});
    engine.activity().setHyperMissionLog({"stale"});
    progress().syncManifestProgress();
    JobProgressSnapshot empty = engine.live().jobProgress();
    EXPECT_TRUE(empty.hyperModeActive);
    EXPECT_EQ(empty.maxWorkers, 0);
    EXPECT_EQ(empty.fraction, 0.3);
    EXPECT_EQ(empty.phase, "Earlier");
    EXPECT_EQ(empty.detail, "earlier detail");
    EXPECT_TRUE(engine.live().hyperMissionLog().isEmpty());

    MissionJob reviewer = job("job-4", S::done);
    reviewer.ownerRole = MissionRole::review;
    load({job("job-1", S::done), job("job-2", S::done), job("job-3", S::done), reviewer});
    progress().syncManifestProgress();
    const JobProgressSnapshot flat = engine.live().jobProgress();
    // Even with all jobs done the bar stops short of 1.0; the full value comes when the mission is
    // closed.
    EXPECT_DOUBLE_EQ(flat.fraction, 0.98);
    EXPECT_EQ(flat.phase, "Mission manifest");
    EXPECT_EQ(flat.detail, "4/4 jobs · 0 running · 0 queued");

    load({job("job-1", S::done), job("job-2", S::done), job("job-3", S::done), job("job-4", S::failed, {"job-1"})});
    progress().syncManifestProgress();
    const JobProgressSnapshot mixed = engine.live().jobProgress();
    // A failed job does not count as done. Both expected fractions fit 0.12 + 0.86 × done/total:
    // 3/4 gives 0.12 + 0.645 = 0.765, and 4/4 gives 0.98. The DAG suffix appears because job-4 has
    // a dependency.
    EXPECT_DOUBLE_EQ(mixed.fraction, 0.765);
    EXPECT_EQ(mixed.detail, "3/4 jobs · 0 running · 0 queued · DAG");
    EXPECT_EQ(mixed.completedWorkers, 3);
    EXPECT_EQ(mixed.maxWorkers, 4);

    load({job("job-1", S::running), job("job-2", S::blocked, {"job-1"}), job("job-3", S::queued), reviewer});
    progress().syncManifestProgress();
    const JobProgressSnapshot live = engine.live().jobProgress();
    EXPECT_EQ(live.activeWorkers, 1);
    // Blocked jobs count as queued: job-2 is blocked and job-3 is queued, which makes 2.
    EXPECT_EQ(live.queuedWorkers, 2);
    EXPECT_EQ(live.detail, "1/4 jobs · 1 running · 2 queued · DAG");
    EXPECT_EQ(engine.live().hyperMissionLog(),
              (QStringList{"▶ job-1 · Job job-1 [implement]", "◌ job-2 · Job job-2 [implement]",
                           "○ job-3 · Job job-3 [implement]", "✓ job-4 · Job job-4 [review]"}));
}

TEST_F(MissionProgressTest, ACompleteMissionIsClosedAndReported)
{
    struct Case {
        QList<S> statuses;
        QString chat;
        QString detail;
        QString feed;
    };
    const Case cases[] = {
        {{S::done, S::done, S::done, S::done, S::done}, "✅ **Mission manifest complete** — 5/5 jobs done",
         "Mission: 5 done", "Mission DAG finished (5/5 jobs)"},
        {{S::done, S::failed, S::done, S::failed, S::done},
         "✅ **Mission manifest complete** — 3/5 jobs done · 2 failed (saved to project memory)",
         "Mission: 3 done, 2 failed", "Mission DAG finished (3/5 jobs)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chat.toStdString());
        QList<MissionJob> jobs;
        // The size is read before the append, so names run from job-1 to job-5 and match the ids
        // linked below.
        for (const S status : c.statuses)
            jobs.append(job("job-" + QString::number(jobs.size() + 1), status));
        load(jobs);
        // Both tables are filled first, so finding them empty afterwards proves that closing the
        // mission cleared them.
        engine.missions().mapAgentJobToManifestJob(QUuid::createUuid(), "job-1");
        engine.missions().linkManifestJobToHyper("job-2", true);
        // The queue's own completion check hands a loaded mission over.
        RunPartsSeed(engine.runs()).missionEnd().checkMissionComplete();

        EXPECT_EQ(engine.missions().manifestScheduler(), nullptr);
        EXPECT_TRUE(engine.missions().manifestAgentJobMap().isEmpty());
        EXPECT_TRUE(engine.missions().manifestHyperJobLink().isEmpty());
        EXPECT_EQ(MissionManifestStore::load(project)->status, "complete");
        const JobProgressSnapshot bar = engine.live().jobProgress();
        EXPECT_FALSE(bar.hyperModeActive);
        // Failed jobs are finished jobs, so the bar is full in the second case as well, although
        // only 3 of 5 succeeded; the failures show up in the text.
        EXPECT_EQ(bar.fraction, 1.0);
        EXPECT_EQ(bar.phase, "Complete");
        EXPECT_EQ(bar.detail, c.detail);
        // The chat still holds the first case's message during the second pass, hence the
        // comparison with the last one.
        EXPECT_EQ(assistantTexts().last(), c.chat);
        const LiveActivityFeedEntry closed = feedTitled("Distributed orchestrator complete");
        EXPECT_EQ(closed.kind, LiveActivityFeedKind::success);
        EXPECT_EQ(closed.detail, c.feed);
        EXPECT_TRUE(engine.live().hyperMissionLog().last().startsWith("Distributed orchestrator complete ("));
    }
}

TEST_F(MissionProgressTest, AJobBlockedBehindAFailedOneKeepsTheMissionLoaded)
{
    load({job("job-1", S::failed), job("job-2", S::blocked, {"job-1"}), job("job-3", S::done)});
    engine.chatRows().setMessages({});
    // job-2 waits on a failed job and still counts as queued, so the mission is not complete: it
    // must stay loaded, unsaved and unannounced.
    progress().checkManifestMissionComplete();
    ASSERT_NE(engine.missions().manifestScheduler(), nullptr);
    EXPECT_EQ(engine.live().jobProgress().detail, "1/3 jobs · 0 running · 1 queued · DAG");
    EXPECT_TRUE(engine.live().jobProgress().hyperModeActive);
    EXPECT_TRUE(assistantTexts().isEmpty());
    EXPECT_FALSE(MissionManifestStore::load(project)) << "nothing was saved";

    // The queue's worker count hands over to the mission too.
    engine.progress().setJobProgress({});
    engine.runs().syncWorkerProgress();
    EXPECT_EQ(engine.live().jobProgress().detail, "1/3 jobs · 0 running · 1 queued · DAG");
}

TEST_F(MissionProgressTest, RestoreBringsBackOnlyAnUnfinishedMission)
{
    MissionManifest paused = MissionSamples::manifest(
        {job("job-1", S::done), job("job-2", S::done), job("job-3", S::running), job("job-4", S::blocked, {"job-3"}),
         job("job-5", S::queued)},
        "paused");
    paused.stepwiseApproval = true;

    // Neither a missing nor an empty project path may load a mission; the null check in the first
    // loop pass covers these two calls as well.
    progress().restoreMissionState(std::nullopt);
    progress().restoreMissionState(QString());
    for (const char* status : {"draft", "complete"}) {
        paused.status = status;
        MissionManifestStore::save(project, paused);
        progress().restoreMissionState(project);
        EXPECT_EQ(engine.missions().manifestScheduler(), nullptr) << status;
    }
    paused.status = "paused";
    const QString other = home.home() + "/DUZIVE/Projects/Other";
    MissionManifestStore::save(other, MissionSamples::manifest({job("job-1", S::queued)}));
    MissionManifestStore::save(project, paused);
    // Loads the other project's mission first, so the restore of this project meets an occupied
    // slot and must leave the same scheduler in place without posting to chat.
    progress().restoreMissionState(other);
    MissionScheduler* loaded = engine.missions().manifestScheduler();
    ASSERT_NE(loaded, nullptr);
    engine.chatRows().setMessages({});
    progress().restoreMissionState(project);
    EXPECT_EQ(engine.missions().manifestScheduler(), loaded) << "another mission stays loaded";
    EXPECT_TRUE(assistantTexts().isEmpty());

    engine.missions().releaseManifest();
    // Turned off beforehand, so the true value seen after the restore can come from the saved
    // manifest's stepwise approval.
    engine.missions().setManifestStepwise(false);
    // The home shorthand must be expanded, since the scheduler's root is compared with the full
    // path.
    progress().restoreMissionState("~/DUZIVE/Projects/Shop");
    ASSERT_NE(engine.missions().manifestScheduler(), nullptr);
    EXPECT_EQ(engine.missions().manifestScheduler()->projectRoot(), project);
    EXPECT_TRUE(engine.missions().manifestStepwise());
    EXPECT_EQ(assistantTexts(),
              QStringList{"🔄 **Mission restored** — 2/5 jobs done · 1 running · 2 queued\n"
                          "_Progress from `.vodozev/mission.json`. Say **continue mission** to run next jobs._"});
    EXPECT_EQ(engine.live().jobProgress().phase, "Mission manifest");
    // No worker runs or waits after a restore: the working-tasks bar counts none.
    EXPECT_EQ(engine.live().jobProgress().activeWorkers, 0);
    EXPECT_EQ(engine.live().jobProgress().queuedWorkers, 0);
    EXPECT_EQ(engine.live().hyperMissionLog().size(), 5);
    EXPECT_EQ(StudioLog::entries().first().message, "Restored manifest — 2/5 jobs at " + project);
    // Nothing runs and nothing is saved by a restore.
    EXPECT_EQ(MissionManifestStore::load(project)->jobs, paused.jobs);
    EXPECT_TRUE(engine.live().jobs().isEmpty());

    // The next run's count, before the user continues the mission, brings none back.
    engine.progress().setJobProgress({});
    engine.runs().syncWorkerProgress();
    EXPECT_EQ(engine.live().jobProgress().activeWorkers, 0);
    EXPECT_EQ(engine.live().jobProgress().queuedWorkers, 0);
    // The text keeps the manifest's own counts, 1 running and 2 queued, while the worker numbers
    // stay at zero until the mission is resumed.
    EXPECT_EQ(engine.live().jobProgress().detail, "2/5 jobs · 1 running · 2 queued · DAG");
    // Continued, the mission's jobs are counted again.
    engine.missions().resumeManifest(MissionScheduler::resume(project));
    engine.runs().syncWorkerProgress();
    EXPECT_EQ(engine.live().jobProgress().activeWorkers, 1);
    // The blocked job-4 and the queued job-5 make up the two waiting workers.
    EXPECT_EQ(engine.live().jobProgress().queuedWorkers, 2);
}

} // namespace
