/*
 * Checks what a new engine shows and the small pieces of bookkeeping it keeps while working: tool
 * counts, successful changes and builds, completion notices, background jobs and change signals.
 * The tool-count tests work on stand-alone stats values, while the others drive the fixture's
 * engine and read its live state, its recorders or the shared log. Preferences and log are
 * process-wide, so the notice test sets both switches itself and measures the log against a
 * starting count.
 */
#include "EngineFixture.h"

#include "platform/NotificationHub.h"
#include "platform/UserDefaults.h"
#include "services/ai/AIEndpoints.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/JobProgress.h"
#include "services/routing/ModelRegistry.h"
#include "services/tools/ToolResult.h"
#include "services/tools/ToolSpec.h"

#include "support/RunPartsSeed.h"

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
    // Equal to a default-constructed value means that nothing has been counted yet.
    EXPECT_EQ(RunPartsSeed(engine.runs()).build().stats(), AgentSessionStats{});
}

TEST_F(AgentEngineStateTest, SessionStatsCountByToolKindAndSummarise)
{
    AgentSessionStats stats;
    EXPECT_EQ(stats.summaryLine(), QStringLiteral("Explored 0 files, 0 searches"));
    // read_file twice, glob_files, run_terminal, browser_click
    for (ToolKind kind : {ToolKind::read, ToolKind::read, ToolKind::nameSearch, ToolKind::shell, ToolKind::browser})
        stats.record(kind);
    // Two reads make 2 files, the name search 1 search, the shell 1 terminal. Files and searches
    // are shown even at zero, as the line above shows, while terminal and browser were left out
    // there; "search" is singular only for 1.
    EXPECT_EQ(stats.summaryLine(), QStringLiteral("Explored 2 files, 1 search, 1 terminal, 1 browser"));
    // Each kind joins an existing count: content search takes searches from 1 to 2, the remote
    // shell takes terminal from 1 to 2, and the write takes files from 2 to 3.
    stats.record(ToolKind::contentSearch); // search_files
    stats.record(ToolKind::remoteShell);   // ssh_run
    stats.record(ToolKind::fileWrite);     // write_file
    EXPECT_EQ(stats.summaryLine(), QStringLiteral("Explored 3 files, 2 searches, 2 terminal, 1 browser"));

    AgentSessionStats others;
    // Builds and unknown names share one counter that the summary line leaves out.
    others.record(ToolKind::build); // build_project
    others.record(ToolKind::other); // a name no tool answers to, such as "Read_File"
    EXPECT_EQ(others.otherTools, 2);
    EXPECT_EQ(others.summaryLine(), QStringLiteral("Explored 0 files, 0 searches"));
}

// A write, edit or build counts when it succeeded; an "error:" in its text counts against
// it only for a tool that answers with a program's output, where it is the program's own
// report (an edit's text is its own wording, which may quote the code it changed).
TEST_F(AgentEngineStateTest, RecordSuccessSkipsFailedOutputs)
{
    const ToolSpec write{.kind = ToolKind::fileWrite};
    const ToolSpec edit{.kind = ToolKind::fileEdit};
    // streamsTerminal marks a tool that answers with a program's output, so "error:" in a
    // successful result counts against this one and not against the edit above.
    const ToolSpec build{.streamsTerminal = true, .kind = ToolKind::build};
    const ToolSpec read{.kind = ToolKind::read};
    AgentSessionStats stats;
    stats.recordSuccess(write, ToolResult::success(QStringLiteral("Wrote 12 lines to a.swift")));
    stats.recordSuccess(write, ToolResult::failure(QStringLiteral("❌ Blocked by the safety gate")));
    stats.recordSuccess(edit, ToolResult::failure(QStringLiteral("Error: old_string not found in a.swift")));
    stats.recordSuccess(edit, ToolResult::success(QStringLiteral("Replaced log(\"error: retry\") in a.swift")));
    stats.recordSuccess(build, ToolResult::success(QStringLiteral("✅ BUILD SUCCEEDED")));
    stats.recordSuccess(build, ToolResult::success(QStringLiteral("main.cpp:3:1: error: expected ';'")));
    stats.recordSuccess(read, ToolResult::success(QStringLiteral("contents")));
    // One write and one edit count; the two failures do not, and a read is no mutation. Of the two
    // builds, the one whose output holds "error:" is left out although its result says success.
    EXPECT_EQ(stats.mutationsSucceeded, 2);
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
    // The log may already hold notices from earlier in the process, so later checks compare with
    // this number and not with zero.
    const int before = completionLines();

    preferences.setSystemNotifications(false);
    preferences.setCompletionSound(false);
    engine.runs().notifyCompleteIfNeeded(QStringLiteral("Build"));
    EXPECT_EQ(hostServices.beeps, 0);
    EXPECT_EQ(completionLines(), before);

    preferences.setCompletionSound(true);
    engine.runs().notifyCompleteIfNeeded(QStringLiteral("Build"));
    EXPECT_EQ(hostServices.beeps, 1);
    // The sound preference alone beeps and logs nothing; the two switches work independently.
    EXPECT_EQ(completionLines(), before);

    preferences.setCompletionSound(false);
    preferences.setSystemNotifications(true);
    // Without a title the notice falls back to the word "task".
    engine.runs().notifyCompleteIfNeeded(std::nullopt);
    engine.runs().notifyCompleteIfNeeded(QStringLiteral("deploy with password: hunter2"));
    EXPECT_EQ(hostServices.beeps, 1);
    const QList<StudioLogEntry> entries = StudioLog::entries();
    // Newest entries come first, so index 1 is the untitled notice and index 0 the one after it.
    // The size is asserted because both are indexed.
    ASSERT_GE(entries.size(), 2);
    EXPECT_EQ(entries[1].message, QStringLiteral("Agent task completed: task"));
    EXPECT_EQ(entries[1].level, QStringLiteral("INFO"));
    // A credential in a task title must not reach the log.
    EXPECT_FALSE(entries[0].message.contains(QStringLiteral("hunter2")));
}

TEST_F(AgentEngineStateTest, BackgroundJobCountTakesRunningBackgroundJobsOnly)
{
    // Only jobs 0 and 3 are both running and in the background. Job 1 runs without the background
    // mark and job 2 is still queued, so the count is 2.
    QList<AgentJob> jobs(4);
    jobs[0].status = JobStatus::running;
    jobs[0].isBackground = true;
    jobs[1].status = JobStatus::running;
    jobs[2].status = JobStatus::queued;
    jobs[2].isBackground = true;
    jobs[3].status = JobStatus::running;
    jobs[3].isBackground = true;
    RunPartsSeed(engine.runs()).background().setJobs(jobs);
    EXPECT_EQ(engine.runs().backgroundJobCount(), 2);
}

TEST_F(AgentEngineStateTest, PublishedFieldsSignalEveryAssignment)
{
    QSignalSpy status(&engine.live(), &LiveState::statusLineChanged);
    QSignalSpy messages(&engine.live(), &LiveState::messagesChanged);
    engine.runStatusLine().post(StatusSource::run, QStringLiteral("x"));
    engine.runStatusLine().post(StatusSource::run, QStringLiteral("x"));
    engine.activity().appendChatProgress(QStringLiteral("step"));
    // The same text posted twice signals twice, so an assignment must not be skipped because the
    // value is unchanged. The progress step adds one message signal and leaves the status line
    // alone.
    EXPECT_EQ(status.count(), 2);
    EXPECT_EQ(messages.count(), 1);
}

} // namespace
