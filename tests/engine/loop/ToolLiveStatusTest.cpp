/*
 * Checks which job and which wording the live status of a tool call is built from. Tasks and
 * parsed jobs are seeded straight into the engine, then the status object is queried, so no model
 * or tool runs here. Build attempts are counted on the AgentRunContext passed in and, for a run
 * that publishes its build state, on the engine as well. The last test follows one routing note
 * into the thought log, the thinking lines and the chat.
 */
#include "engine/EngineFixture.h"
#include "services/engine/common/AgentRunContext.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/ToolLiveStatus.h"

#include "services/jobs/AgentTaskManager.h"
#include "support/DeclaredTools.h"

#include <QJsonObject>
#include "support/LiveStateSeed.h"
#include "support/RunPartsSeed.h"

namespace {

// The tools declare their own live status.
class ToolStatusTest : public EngineFixture {
protected:
    ToolStatusTest() { declareAllTools(); }
};

// The folder's last component serves as the project title in the assertions: "/w/Active" reads
// back as "Active".
ParsedUserJob jobFor(const QString& folder)
{
    ParsedUserJob job;
    job.targetProject = {ParsedUserJob::TargetProject::Kind::path, folder};
    return job;
}

TEST_F(ToolStatusTest, LiveJobComesFromTheTaskRowElseTheForegroundRequest)
{
    // With no task row and no foreground request there is no job, so callers must be ready for an
    // empty optional.
    EXPECT_FALSE(engine.agentLoop().toolStatus().liveParsedJob().has_value());
    RunPartsSeed(engine.runs()).foreground().setParsedJob(jobFor(QStringLiteral("/w/Active")));

    const QUuid withJob = QUuid::createUuid();
    const QUuid withoutJob = QUuid::createUuid();
    AgentTaskManager::ManagedTask rowWithJob;
    rowWithJob.id = withJob;
    rowWithJob.title = QStringLiteral("a");
    rowWithJob.status = DerozuTaskRunStatus::running;
    rowWithJob.parsedJob = jobFor(QStringLiteral("/w/Row"));
    AgentTaskManager::ManagedTask rowWithoutJob;
    rowWithoutJob.id = withoutJob;
    rowWithoutJob.title = QStringLiteral("b");
    rowWithoutJob.status = DerozuTaskRunStatus::running;
    engine.taskManager().setTasks({rowWithJob, rowWithoutJob});

    // Dereferences the optional unchecked, so it may be called only once the foreground job above
    // is set.
    const auto project = [this](const std::optional<QUuid>& id) { return engine.agentLoop().toolStatus().liveParsedJob(id)->workerProjectTitle(); };
    EXPECT_EQ(project(std::nullopt), QStringLiteral("Active"));
    EXPECT_EQ(project(withJob), QStringLiteral("Row"));
    // A row without a job and an id that matches no row both fall back to the foreground request.
    EXPECT_EQ(project(withoutJob), QStringLiteral("Active"));
    EXPECT_EQ(project(QUuid::createUuid()), QStringLiteral("Active"));

    // Passing no id follows the foreground's current task: the open row has no job, so the request
    // still answers, until the context of a row with one is entered.
    RunPartsSeed(engine.runs()).foreground().openTaskRow(withoutJob);
    EXPECT_EQ(project(std::nullopt), QStringLiteral("Active"));
    RunPartsSeed(engine.runs()).foreground().enterTaskContext(withJob);
    EXPECT_EQ(project(std::nullopt), QStringLiteral("Row"));
}

TEST_F(ToolStatusTest, XcodeBuildsAreCountedBeforeTheStatusIsWorded)
{
    LiveStateSeed(engine.live()).setActiveChatProjectPath(QStringLiteral("/w/Notes"));
    ToolLiveStatus& status = engine.agentLoop().toolStatus();
    AgentRunContext run;
    EXPECT_EQ(status.liveStatusForTool(QStringLiteral("build_project"), {}, run),
              QStringLiteral("Building Notes in Xcode (attempt 1/3)"));
    // The command is matched without regard to case, and wording it as a build raises the count
    // from 1 to 2.
    EXPECT_EQ(status.liveStatusForTool(QStringLiteral("run_terminal"), {{"command", "XcodeBuild -scheme Notes"}}, run),
              QStringLiteral("Building Notes in Xcode (attempt 2/3)"));
    EXPECT_EQ(status.liveStatusForTool(QStringLiteral("read_file"), {{"path", "/w/Notes/A.swift"}}, run),
              QStringLiteral("Reading A.swift"));
    // An xcodebuild over ssh is worded as a build too but leaves the count alone, so it repeats
    // attempt 2.
    EXPECT_EQ(status.liveStatusForTool(QStringLiteral("ssh_run"), {{"command", "xcodebuild"}}, run),
              QStringLiteral("Building Notes in Xcode (attempt 2/3)"))
        << "only run_terminal counts a build";
    EXPECT_EQ(run.xcodeBuildAttempt, 2);
    EXPECT_EQ(RunPartsSeed(engine.runs()).build().xcodeBuildAttempt(), 2);

    // A recorded build error switches the log parser's wording from diagnosing to fixing.
    run.lastBuildError = QStringLiteral("missing module");
    EXPECT_EQ(status.liveStatusForTool(QStringLiteral("xcode_parse_build_log"), {}, run),
              QStringLiteral("Fixing build error: missing module"));
}

// A background job counts and words its own builds; the engine's attempt, which the live
// status of the foreground shows, stays the foreground's.
TEST_F(ToolStatusTest, ABackgroundRunsBuildsAreItsOwn)
{
    LiveStateSeed(engine.live()).setActiveChatProjectPath(QStringLiteral("/w/Notes"));
    ToolLiveStatus& status = engine.agentLoop().toolStatus();
    AgentRunContext foreground;
    AgentRunContext background;
    // Keeps this run's count and error out of the engine's build state, which the last two
    // expectations read.
    background.publishesBuildState = false;
    background.lastBuildError = QStringLiteral("linker failed");

    status.liveStatusForTool(QStringLiteral("build_project"), {}, foreground);
    // The foreground has already counted one build, yet this run starts at 1 because the count
    // lives in its own context.
    EXPECT_EQ(status.liveStatusForTool(QStringLiteral("build_project"), {}, background),
              QStringLiteral("Building Notes in Xcode (attempt 1/3)"));
    EXPECT_EQ(status.liveStatusForTool(QStringLiteral("xcode_parse_build_log"), {}, foreground),
              QStringLiteral("Diagnosing build log"));
    EXPECT_EQ(RunPartsSeed(engine.runs()).build().xcodeBuildAttempt(), 1);
    EXPECT_FALSE(RunPartsSeed(engine.runs()).build().lastBuildError().has_value());
}

TEST_F(ToolStatusTest, RouteThoughtShowsEvenKeyTexts)
{
    // The text mentions an invalid key and must still reach all three places unaltered, with the
    // arrow added in the chat.
    engine.agentLoop().toolStatus().appendRouteThought(QStringLiteral("Invalid key for the gateway, using local"));
    ASSERT_EQ(engine.live().thoughtLog().size(), 1);
    EXPECT_EQ(engine.live().thoughtLog().first().phase, AgentThoughtPhase::route);
    ASSERT_EQ(engine.live().thinkingLines().size(), 1);
    EXPECT_EQ(engine.live().thinkingLines().first().kind, AgentThinkingLineKind::action);
    ASSERT_EQ(engine.live().messages().size(), 1);
    EXPECT_EQ(engine.live().messages().first().text, QStringLiteral("↪ Invalid key for the gateway, using local"));
}

} // namespace
