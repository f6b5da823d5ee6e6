#include "EngineFixture.h"

#include "platform/NotificationHub.h"
#include "platform/UserDefaults.h"
#include "services/ai/AIEndpoints.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/JobProgress.h"
#include "services/routing/ModelRegistry.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <cmath>
#include <limits>

namespace {

using AgentEngineStateTest = EngineFixture;

TEST_F(AgentEngineStateTest, FreshEngineShowsReadyStateWithOneWorkerSlot)
{
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("Agent ready — press ↩ to send"));
    EXPECT_TRUE(engine.live().messages().isEmpty());
    EXPECT_EQ(engine.live().jobProgress().fraction, 0.0);
    EXPECT_EQ(engine.live().jobProgress().maxWorkers, 1);
    EXPECT_TRUE(engine.live().thinkingExpanded());
    EXPECT_FALSE(engine.live().isRunning());
    EXPECT_EQ(engine.state().sessionStats, AgentSessionStats{});
}

struct ProgressCase {
    const char* name;
    double fraction;
    const char* phase;
    const char* detail;
    bool running;
    double storedFraction;
    const char* status; // nullptr: unchanged
    std::optional<LiveActivityFeedKind> feedKind;
    std::optional<double> feedProgress;
};

TEST_F(AgentEngineStateTest, ApplyProgressSetsBarStatusAndFeedByFraction)
{
    const QString ready = QStringLiteral("Agent ready — press ↩ to send");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ProgressCase cases[] = {
        {"midway while running", 0.42, "Building", "", true, 0.42, "42% — Building",
         LiveActivityFeedKind::status, 0.42},
        {"midway while idle", 0.42, "Building", "", false, 0.42, "42% — Building", std::nullopt, std::nullopt},
        {"half rounds away from zero", 0.125, "Reading", "x", false, 0.125, "13% — Reading · x",
         std::nullopt, std::nullopt},
        {"complete", 1.0, "Complete", "3 files", false, 1.0, "✓ 100% — Complete · 3 files",
         LiveActivityFeedKind::success, 1.0},
        {"failed", 1.0, "Failed", "3 files", false, 1.0, "⚠ Failed · 3 files", LiveActivityFeedKind::failure, 1.0},
        {"incomplete keeps the raw fraction", 1.7, "Incomplete", "", false, 1.0, "⚠ Incomplete",
         LiveActivityFeedKind::failure, 1.7},
        {"lower-case failed is a success", 1.0, "failed", "", false, 1.0, "✓ 100% — failed",
         LiveActivityFeedKind::success, 1.0},
        {"above one clamps", 1.7, "Done", "", false, 1.0, "✓ 100% — Done", LiveActivityFeedKind::success, 1.0},
        {"negative clamps and keeps status", -0.2, "Start", "", true, 0.0, nullptr, std::nullopt, std::nullopt},
        {"not a number is zero", nan, "Start", "", true, 0.0, nullptr, std::nullopt, std::nullopt},
    };
    for (const ProgressCase& c : cases) {
        SCOPED_TRACE(c.name);
        AgentEngine fresh;
        fresh.live().setIsRunning(c.running);
        fresh.applyProgress(c.fraction, QString::fromUtf8(c.phase), QString::fromUtf8(c.detail), QString());
        EXPECT_EQ(fresh.live().jobProgress().fraction, c.storedFraction);
        EXPECT_EQ(fresh.live().jobProgress().phase, QString::fromUtf8(c.phase));
        EXPECT_EQ(fresh.live().statusLine(), c.status ? QString::fromUtf8(c.status) : ready);
        if (c.feedKind) {
            ASSERT_EQ(fresh.live().liveActivityFeed().size(), 1);
            EXPECT_EQ(fresh.live().liveActivityFeed().first().kind, *c.feedKind);
            EXPECT_EQ(fresh.live().liveActivityFeed().first().progress, c.feedProgress);
        } else {
            EXPECT_TRUE(fresh.live().liveActivityFeed().isEmpty());
        }
        // Only a running midway report refreshes the live status.
        EXPECT_EQ(fresh.live().compactLiveStatus().isEmpty(), !(c.running && c.fraction > 0 && c.fraction < 1));
    }
}

TEST_F(AgentEngineStateTest, ApplyProgressMovesTheBarBackAndKeepsWorkerFields)
{
    JobProgressSnapshot workers = engine.live().jobProgress();
    workers.activeWorkers = 3;
    workers.coordinatorCount = 2;
    engine.live().setJobProgress(workers);
    engine.applyProgress(0.6, QStringLiteral("Step"), QString());
    engine.applyProgress(0.3, QStringLiteral("Step"), QString());
    EXPECT_EQ(engine.live().jobProgress().fraction, 0.3);
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("30% — Step"));
    EXPECT_EQ(engine.live().jobProgress().activeWorkers, 3);
    EXPECT_EQ(engine.live().jobProgress().coordinatorCount, 2);
}

TEST_F(AgentEngineStateTest, ModelNameComesFromArgumentRegistryOrSnapshot)
{
    engine.applyProgress(0.1, QStringLiteral("Step"), QString(), QStringLiteral("qwen"));
    EXPECT_EQ(engine.live().jobProgress().modelName, QStringLiteral("qwen"));
    EXPECT_EQ(engine.live().liveActiveModelName(), QStringLiteral("qwen"));

    // Without a registry the name already shown stays.
    engine.applyProgress(0.2, QStringLiteral("Step"), QString());
    EXPECT_EQ(engine.live().jobProgress().modelName, QStringLiteral("qwen"));

    // An empty name given replaces the bar's name but not the live model.
    engine.applyProgress(0.3, QStringLiteral("Step"), QString(), QString());
    EXPECT_EQ(engine.live().jobProgress().modelName, QString());
    EXPECT_EQ(engine.live().liveActiveModelName(), QStringLiteral("qwen"));

    // Binding starts a connection check: keep it on this machine.
    UserDefaults::standard().setString(QLatin1String(AIClient::EndpointKeys::lanHost), QStringLiteral("127.0.0.1"));
    UserDefaults::standard().setString(QLatin1String(AIClient::EndpointKeys::publicChatBase),
                                       QStringLiteral("http://127.0.0.1:9"));
    AIClient::installPresetEndpoints();
    ModelRegistry registry;
    engine.bindRegistry(&registry);
    engine.applyProgress(0.4, QStringLiteral("Step"), QString());
    EXPECT_EQ(engine.live().jobProgress().modelName, registry.activeProfile().name);
}

TEST_F(AgentEngineStateTest, ProgressNotificationIsAppliedLaterOnTheMainThread)
{
    QVariantMap info{{QStringLiteral("fraction"), 0.5},
                     {QStringLiteral("phase"), QStringLiteral("Generating image")},
                     {QStringLiteral("detail"), QStringLiteral("a cat")},
                     {QStringLiteral("model"), QStringLiteral("flux")}};
    NotificationHub::shared().post(JobProgress::updatedNotification(), info);
    EXPECT_EQ(engine.live().jobProgress().fraction, 0.0) << "applied only after the poster returned";
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(engine.live().jobProgress().fraction, 0.5);
    EXPECT_EQ(engine.live().jobProgress().detail, QStringLiteral("a cat"));
    EXPECT_EQ(engine.live().jobProgress().modelName, QStringLiteral("flux"));
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("50% — Generating image · a cat"));

    // Mistyped values count as zero and empty; other notifications are not read.
    NotificationHub::shared().post(JobProgress::updatedNotification(),
                                   {{QStringLiteral("fraction"), QStringLiteral("0.9")},
                                    {QStringLiteral("phase"), 7}});
    NotificationHub::shared().post(QStringLiteral("duzive.other"), info);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(engine.live().jobProgress().fraction, 0.0);
    EXPECT_EQ(engine.live().jobProgress().phase, QString());
    EXPECT_EQ(engine.live().jobProgress().modelName, QStringLiteral("flux"));
}

TEST_F(AgentEngineStateTest, ProgressNotificationAfterTheEngineIsGoneIsIgnored)
{
    auto* doomed = new AgentEngine;
    NotificationHub::shared().post(JobProgress::updatedNotification(), {{QStringLiteral("fraction"), 0.5}});
    delete doomed;
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    SUCCEED();
}

TEST_F(AgentEngineStateTest, SessionStatsCountByToolNameAndSummarise)
{
    AgentSessionStats stats;
    EXPECT_EQ(stats.summaryLine(), QStringLiteral("Explored 0 files, 0 searches"));
    for (const char* name : {"read_file", "read_file", "glob_files", "run_terminal", "browser_click"})
        stats.record(QString::fromUtf8(name));
    EXPECT_EQ(stats.summaryLine(), QStringLiteral("Explored 2 files, 1 search, 1 terminal, 1 browser"));
    stats.record(QStringLiteral("search_files"));
    stats.record(QStringLiteral("ssh_run"));
    stats.record(QStringLiteral("write_file"));
    EXPECT_EQ(stats.summaryLine(), QStringLiteral("Explored 3 files, 2 searches, 2 terminal, 1 browser"));

    AgentSessionStats others;
    others.record(QStringLiteral("build_project"));
    others.record(QStringLiteral("Read_File"));
    EXPECT_EQ(others.otherTools, 2);
    EXPECT_EQ(others.summaryLine(), QStringLiteral("Explored 0 files, 0 searches"));
}

TEST_F(AgentEngineStateTest, RecordSuccessSkipsFailedOutputs)
{
    AgentSessionStats stats;
    stats.recordSuccess(QStringLiteral("write_file"), QStringLiteral("Wrote 12 lines to a.swift"));
    stats.recordSuccess(QStringLiteral("write_file"), QStringLiteral("❌ Blocked by the safety gate"));
    stats.recordSuccess(QStringLiteral("edit_file"), QStringLiteral("Done, but ERROR: old text not found"));
    stats.recordSuccess(QStringLiteral("build_project"), QStringLiteral("✅ BUILD SUCCEEDED"));
    stats.recordSuccess(QStringLiteral("read_file"), QStringLiteral("contents"));
    EXPECT_EQ(stats.mutationsSucceeded, 1);
    EXPECT_EQ(stats.buildsSucceeded, 1);
}

TEST_F(AgentEngineStateTest, CompletionNoticeFollowsBothPreferences)
{
    StudioPreferences& preferences = StudioPreferences::shared();
    const auto completionLines = [] {
        int lines = 0;
        for (const StudioLogEntry& entry : StudioLog::entries())
            lines += entry.message.startsWith(QStringLiteral("Agent task completed: ")) ? 1 : 0;
        return lines;
    };
    const int before = completionLines();

    preferences.setSystemNotifications(false);
    preferences.setCompletionSound(false);
    engine.runs().notifyCompleteIfNeeded(QStringLiteral("Build"));
    EXPECT_EQ(hostServices.beeps, 0);
    EXPECT_EQ(completionLines(), before);

    preferences.setCompletionSound(true);
    engine.runs().notifyCompleteIfNeeded(QStringLiteral("Build"));
    EXPECT_EQ(hostServices.beeps, 1);
    EXPECT_EQ(completionLines(), before);

    preferences.setCompletionSound(false);
    preferences.setSystemNotifications(true);
    engine.runs().notifyCompleteIfNeeded(std::nullopt);
    engine.runs().notifyCompleteIfNeeded(QStringLiteral("deploy with password: hunter2"));
    EXPECT_EQ(hostServices.beeps, 1);
    const QList<StudioLogEntry> entries = StudioLog::entries();
    ASSERT_GE(entries.size(), 2);
    EXPECT_EQ(entries[1].message, QStringLiteral("Agent task completed: task"));
    EXPECT_EQ(entries[1].level, QStringLiteral("INFO"));
    EXPECT_FALSE(entries[0].message.contains(QStringLiteral("hunter2")));
}

TEST_F(AgentEngineStateTest, BackgroundJobCountTakesRunningBackgroundJobsOnly)
{
    QList<AgentJob> jobs(4);
    jobs[0].status = JobStatus::running;
    jobs[0].isBackground = true;
    jobs[1].status = JobStatus::running;
    jobs[2].status = JobStatus::queued;
    jobs[2].isBackground = true;
    jobs[3].status = JobStatus::running;
    jobs[3].isBackground = true;
    engine.live().setJobs(jobs);
    EXPECT_EQ(engine.runs().backgroundJobCount(), 2);
}

TEST_F(AgentEngineStateTest, PublishedFieldsSignalEveryAssignment)
{
    QSignalSpy status(&engine.live(), &LiveState::statusLineChanged);
    QSignalSpy messages(&engine.live(), &LiveState::messagesChanged);
    engine.live().setStatusLine(QStringLiteral("x"));
    engine.live().setStatusLine(QStringLiteral("x"));
    engine.activity().appendChatProgress(QStringLiteral("step"));
    EXPECT_EQ(status.count(), 2);
    EXPECT_EQ(messages.count(), 1);
}

} // namespace
