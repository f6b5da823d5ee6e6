#include "engine/AgentToolFixture.h"

#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "services/chat/ChatSessionStore.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/routing/ModelRegistry.h"
#include "support/ClosedModelRoutes.h"
#include "support/EventLoopWait.h"
#include "support/RunPartsSeed.h"
#include "support/ScriptedModelServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

using namespace std::chrono_literals;

namespace {

// Dispatched runs against a scripted model: the foreground run, agent tasks beside it
// and background jobs, from their start to the answer in the chat and the flags left.
class RunControllerDispatchRunTest : public AgentToolFixture {
protected:
    void SetUp() override
    {
        AgentToolFixture::SetUp();
        closeModelRoutes();
        engine->sessions().setSessionStore(&sessions);
        savedQueueMode = StudioPreferences::shared().queueMode();
        // One worker: a foreground request goes to the agent loop, not to parallel workers.
        savedWorkerCount = StudioPreferences::shared().workerCount();
        StudioPreferences::shared().setWorkerCount(1);
        profile = model.profile("Dispatch Model");
        registry.setProfiles({profile});
        registry.setActiveProfileID(profile.id);
        // Bound without the connection test, which would be one more request to the model.
        engine->setRegistry(&registry);
    }

    void TearDown() override
    {
        // No run may outlive the test's server and registry.
        if (engine) {
            engine->stop();
            processEventsUntil([this] {
            return RunPartsSeed(engine->runs()).background().tokens().isEmpty() && engine->runs().runningTasks().isEmpty();
        });
        }
        AgentToolFixture::TearDown();
        StudioPreferences::shared().setQueueMode(savedQueueMode);
        StudioPreferences::shared().setWorkerCount(savedWorkerCount);
    }

    void runNow(const QString& prompt, const QString& context = QString())
    {
        engine->runNow(prompt, context, std::nullopt, AgentMode::fast, profile, {}, std::nullopt);
    }

    PreparedRequest request(const QString& prompt, bool queueJob = false) const
    {
        PreparedRequest prepared;
        prepared.prompt = prompt;
        prepared.reading.intent.prompt = prompt;
        prepared.reading.intent.lower = prompt.toLower();
        prepared.reading.intent.kind.tag = MasterTaskIntent::KindTag::genericAction;
        prepared.profile = profile;
        prepared.queueJob = queueJob;
        return prepared;
    }

    // Whether the log holds the flush's line among the lines not in `before`.
    static bool loggedAutoSendSince(const QList<StudioLogEntry>& before)
    {
        const QList<StudioLogEntry> entries = StudioLog::entries();
        return std::any_of(entries.cbegin(), entries.cend(), [&before](const StudioLogEntry& entry) {
            return entry.message == "Auto-sending queued message after job finished" && !before.contains(entry);
        });
    }

    bool hasAssistantRow(const QString& text) const
    {
        const QList<ChatMessage> rows = rowsOf(ChatMessageRole::assistant);
        return std::any_of(rows.cbegin(), rows.cend(), [&text](const ChatMessage& row) { return row.text == text; });
    }

    ChatSessionStore sessions;
    ScriptedModelServer model;
    ModelProfile profile;
    ModelRegistry registry;
    QueueSendMode savedQueueMode = QueueSendMode::afterCurrent;
    int savedWorkerCount = 1;
};

TEST_F(RunControllerDispatchRunTest, ForegroundRunAnswersInTheChatAndClearsItsFlags)
{
    model.alwaysText("Your notes are summarised: buy milk.");
    const RunController& runs = engine->runs();
    PreparedRequest prepared = request("make the parser log output shorter");
    prepared.context = "ACTIVE CHAT PROJECT: Home";
    engine->runs().dispatchPrepared(prepared);

    // The run is visible from its first moment.
    EXPECT_TRUE(runs.foreground().busy());
    EXPECT_TRUE(runs.foreground().startedAt().has_value());
    EXPECT_TRUE(runs.foreground().taskID().has_value());
    ASSERT_TRUE(runs.foreground().token());
    EXPECT_TRUE(engine->live().isRunning());
    ASSERT_EQ(rowsOf(ChatMessageRole::user).size(), 1);
    EXPECT_EQ(rowsOf(ChatMessageRole::user).first().text, "make the parser log output shorter");

    ASSERT_TRUE(processEventsUntil([&runs] { return !runs.foreground().busy(); }));
    EXPECT_TRUE(hasAssistantRow("Your notes are summarised: buy milk."));
    EXPECT_FALSE(runs.foreground().startedAt().has_value());
    EXPECT_FALSE(runs.foreground().taskID().has_value());
    EXPECT_FALSE(runs.foreground().token());
    EXPECT_FALSE(engine->live().isRunning());
    // The model saw the context, the run's folder and the user's task under them.
    bool sawTask = false;
    for (const auto& conversation : model.conversations()) {
        for (const auto& message : conversation) {
            const QString content = message.value("content");
            if (message.value("role") == "user" && content.startsWith("ACTIVE CHAT PROJECT: Home\n\nProject folder: ")
                && content.endsWith("\n\nUser task:\nmake the parser log output shorter"))
                sawTask = true;
        }
    }
    EXPECT_TRUE(sawTask);
}

TEST_F(RunControllerDispatchRunTest, QueuedPromptIsTakenFromItsSlotWhenTheRunEnds)
{
    model.alwaysText("Done.");
    runNow("make the parser log output shorter");
    const ChatAttachment shot{QUuid::createUuid(), QUrl::fromLocalFile(projects + "/shot.png"), false};
    RunPartsSeed(engine->runs()).queued().queuePrompt("   then the packing list   ", {shot});

    const QList<StudioLogEntry> before = StudioLog::entries();
    // The run's end empties the slot and sends the prompt through the request entry.
    ASSERT_TRUE(processEventsUntil([this] { return engine->live().queuedPrompt().isEmpty(); }));
    EXPECT_TRUE(engine->live().queuedAttachments().isEmpty());
    EXPECT_TRUE(loggedAutoSendSince(before));
    ASSERT_TRUE(processEventsUntil([this] { return !RunPartsSeed(engine->runs()).foreground().busy(); }));
}

TEST_F(RunControllerDispatchRunTest, StoppedRunEndsQuietlyAndSendsTheQueuedPrompt)
{
    model.replyText("Too late.", 400ms);
    const RunController& runs = engine->runs();
    runNow("make the parser log output shorter");
    RunPartsSeed(engine->runs()).queued().queuePrompt("make the parser error output shorter");
    ASSERT_TRUE(processEventsUntil([this] { return !model.conversations().isEmpty(); }));
    model.alwaysText("Packing list done.");

    engine->stop();
    // Stop leaves the start time to the run's own end.
    ASSERT_TRUE(runs.foreground().startedAt().has_value());
    // The stopped run's end sends what the user queued behind it.
    ASSERT_TRUE(processEventsUntil([this] { return hasAssistantRow("Packing list done."); }));
    ASSERT_TRUE(processEventsUntil([&runs] { return !runs.foreground().busy(); }));
    EXPECT_FALSE(hasAssistantRow("Too late."));
    EXPECT_TRUE(engine->live().queuedPrompt().isEmpty());
    EXPECT_FALSE(engine->live().isRunning());
}

TEST_F(RunControllerDispatchRunTest, StoppedRunLeavesTheNewerRunsFlagsAlone)
{
    model.replyText("First.", 400ms);
    const RunController& runs = engine->runs();
    runNow("make the parser log output shorter");
    ASSERT_TRUE(processEventsUntil([this] { return !model.conversations().isEmpty(); }));
    engine->stop();
    model.alwaysText("Second.");
    model.replyText("Second.", 1500ms);
    runNow("make the parser error output shorter");
    const std::shared_ptr<CancelToken> second = runs.foreground().token();
    const std::optional<QDateTime> startedAt = runs.foreground().startedAt();

    // The first run's model call ends with its token; its end then runs while the
    // second run still waits for its model.
    ASSERT_TRUE(processEventsUntil([this] { return model.conversations().size() >= 2; }));
    ASSERT_TRUE(processEventsUntil([&runs] { return runs.runningTasks().size() == 1; }));
    EXPECT_TRUE(runs.foreground().busy());
    EXPECT_EQ(runs.foreground().startedAt(), startedAt);
    EXPECT_EQ(runs.foreground().token(), second);
    EXPECT_TRUE(runs.foreground().taskID().has_value());

    ASSERT_TRUE(processEventsUntil([&runs] { return !runs.foreground().busy(); }));
    EXPECT_TRUE(hasAssistantRow("Second."));
    EXPECT_FALSE(hasAssistantRow("First."));
}

TEST_F(RunControllerDispatchRunTest, ConcurrentTaskRunsWithItsOwnJobAndFinishesItsRow)
{
    StudioPreferences::shared().setQueueMode(QueueSendMode::multitask);
    model.alwaysText("The parser tests are written.");
    // The foreground is busy with another request.
    RunPartsSeed(engine->runs()).foreground().markBusy(RunPartsSeed(engine->runs()).foreground().token(), Clock::shared().now());
    engine->runs().dispatchPrepared(request("write unit tests for the parser"));

    ASSERT_EQ(engine->live().jobs().size(), 1);
    const QUuid id = engine->live().jobs().first().id;
    EXPECT_EQ(engine->live().jobs().first().status, JobStatus::running);
    EXPECT_TRUE(RunPartsSeed(engine->runs()).background().token(id));

    ASSERT_TRUE(processEventsUntil([this] { return engine->live().jobs().first().status != JobStatus::running; }));
    const AgentJob& job = engine->live().jobs().first();
    EXPECT_EQ(job.status, JobStatus::done);
    EXPECT_EQ(job.result, "The parser tests are written.");
    const std::optional<AgentTaskManager::ManagedTask> row = engine->taskManager().task(id);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->status, DerozuTaskRunStatus::done);
    EXPECT_FALSE(RunPartsSeed(engine->runs()).background().token(id));
    // The foreground run is still going: the engine stays busy.
    EXPECT_TRUE(engine->live().isRunning());
    EXPECT_TRUE(RunPartsSeed(engine->runs()).foreground().busy());
}

TEST_F(RunControllerDispatchRunTest, BackgroundJobRunsAndStopTaskEndsIt)
{
    model.alwaysText("Indexed.");
    model.replyText("Indexed.", 800ms);
    engine->runs().dispatchPrepared(request("index the docs folder", true));
    ASSERT_EQ(engine->live().jobs().size(), 1);
    const QUuid id = engine->live().jobs().first().id;
    EXPECT_EQ(engine->live().jobs().first().status, JobStatus::running);
    EXPECT_TRUE(engine->live().jobs().first().startedAt.has_value());
    const QList<ChatMessage> progress = rowsOf(ChatMessageRole::jobProgress);
    EXPECT_TRUE(std::any_of(progress.cbegin(), progress.cend(), [&id](const ChatMessage& row) {
        return row.text == "🔄 Background running: index the docs folder" && row.jobID == id;
    }));
    EXPECT_TRUE(engine->live().isRunning());
    ASSERT_TRUE(processEventsUntil([this] { return !model.conversations().isEmpty(); }));

    engine->stopTask(id);
    EXPECT_EQ(engine->live().jobs().first().status, JobStatus::cancelled);
    ASSERT_TRUE(processEventsUntil([this] { return !engine->live().isRunning(); }));
    // The cancelled job posts no result when its model call ends.
    ASSERT_TRUE(processEventsUntil([this] { return engine->runs().runningTasks().isEmpty(); }));
    EXPECT_EQ(engine->live().jobs().first().status, JobStatus::cancelled);
    EXPECT_FALSE(engine->live().jobs().first().result.has_value());
    EXPECT_FALSE(hasAssistantRow("Indexed."));
}

TEST_F(RunControllerDispatchRunTest, BackgroundJobAnswerFinishesTheJob)
{
    model.alwaysText("Indexed 12 files.");
    engine->runs().dispatchPrepared(request("index the docs folder", true));
    ASSERT_EQ(engine->live().jobs().size(), 1);
    ASSERT_TRUE(processEventsUntil([this] { return engine->live().jobs().first().status == JobStatus::done; }));
    EXPECT_EQ(engine->live().jobs().first().result, "Indexed 12 files.");
    EXPECT_TRUE(RunPartsSeed(engine->runs()).background().tokens().isEmpty());
    ASSERT_TRUE(processEventsUntil([this] { return !engine->live().isRunning(); }));
}

TEST_F(RunControllerDispatchRunTest, StopEndsEveryListedTaskEachSuspendedOnItsModelCall)
{
    // Every run waits on the model far longer than the test allows for the stop.
    for (int i = 0; i < 3; ++i)
        model.replyText("Too late.", 3000ms);
    model.alwaysText("Too late.");
    StudioPreferences::shared().setQueueMode(QueueSendMode::multitask);
    const RunController& runs = engine->runs();

    runNow("make the parser log output shorter");
    ASSERT_TRUE(processEventsUntil([this] { return model.conversations().size() == 1; }));
    // Beside the busy foreground run: an agent task, then a background job of its own.
    engine->runs().dispatchPrepared(request("write unit tests for the parser"));
    AgentJob job;
    job.id = QUuid::createUuid();
    job.title = "index the docs folder";
    job.prompt = "index the docs folder";
    job.profileID = profile.id;
    job.status = JobStatus::queued;
    job.isBackground = true;
    job.createdAt = Clock::shared().now();
    RunPartsSeed(engine->runs()).background().setJobs(QList<AgentJob>{job} + engine->live().jobs());
    RunPartsSeed(engine->runs()).background().startBackgroundJob(job, QString(), std::nullopt);
    // The server answers one request at a time: the later two wait on their calls
    // behind the first.
    ASSERT_TRUE(processEventsUntil([&runs] { return runs.runningTasks().size() == 3; }));

    const QList<RunTaskEntry> listed = runs.runningTasks();
    QList<RunTaskKind> kinds;
    for (const RunTaskEntry& entry : listed) {
        kinds.append(entry.kind);
        ASSERT_TRUE(entry.token);
    }
    EXPECT_EQ(kinds, (QList<RunTaskKind>{RunTaskKind::foreground, RunTaskKind::concurrent, RunTaskKind::background}));

    QElapsedTimer stopped;
    stopped.start();
    engine->stop();
    for (const RunTaskEntry& entry : listed)
        EXPECT_TRUE(entry.token->isCancelled());
    // Each ends at its cancelled await, long before its model would have answered.
    ASSERT_TRUE(processEventsUntil([&runs] { return runs.runningTasks().isEmpty(); }));
    EXPECT_LT(stopped.elapsed(), 2500);
    EXPECT_FALSE(hasAssistantRow("Too late."));
    EXPECT_FALSE(engine->live().isRunning());
}

TEST_F(RunControllerDispatchRunTest, RunStillSuspendedWhenTheEngineGoesResumesNothing)
{
    // The answer comes after the engine is gone: the run must neither go on to another
    // step nor end its job on the freed engine.
    model.replyText("Too late.", 600ms);
    model.alwaysText("Too late.");
    engine->runs().dispatchPrepared(request("index the docs folder", true));
    ASSERT_EQ(engine->runs().runningTasks().size(), 1);
    ASSERT_TRUE(processEventsUntil([this] { return model.conversations().size() == 1; }));

    // The task set's owner goes first; what outlives it is only what the test holds.
    const std::shared_ptr<CancelToken> token = engine->runs().runningTasks().first().token;
    const QPointer<AgentEngine> watched(engine.get());
    const QList<StudioLogEntry> before = StudioLog::entries();
    engine.reset();
    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(token->isCancelled());

    // The run has unwound once the test holds the only reference to its token.
    ASSERT_TRUE(processEventsUntil([&token] { return token.use_count() == 1; }));
    EXPECT_EQ(model.conversations().size(), 1);
    for (const StudioLogEntry& entry : StudioLog::entries()) {
        if (!before.contains(entry)) {
            EXPECT_FALSE(entry.message.startsWith("An agent task ended")) << entry.message.toStdString();
        }
    }
}

} // namespace
