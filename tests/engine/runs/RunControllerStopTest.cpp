#include "engine/EngineFixture.h"

#include "engine/AgentToolFixture.h"

#include "platform/CancelToken.h"
#include "platform/UserDefaults.h"
#include "services/ai/AIEndpoints.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/AgentTaskManager.h"
#include "support/ClosedModelRoutes.h"
#include "support/RunPartsSeed.h"
#include "support/ScriptedModelServer.h"
#include "services/engine/loop/AgentLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <functional>
#include <memory>
#include "support/LiveStateSeed.h"

namespace {

class RunControllerStopTest : public EngineFixture {
protected:
    static AgentJob job(JobStatus status, bool background = true)
    {
        AgentJob j;
        j.id = QUuid::createUuid();
        j.status = status;
        j.isBackground = background;
        return j;
    }

    // A foreground run with its task row, token and live look.
    std::shared_ptr<CancelToken> startForeground()
    {
        auto token = std::make_shared<CancelToken>();
        RunPartsSeed runs(engine.runs());
        runs.foreground().markBusy(token, clockScope.clock().now());
        runs.foreground().openTaskRow(QUuid::createUuid());
        runs.foreground().enterTaskContext(QUuid::createUuid());
        engine.heartbeat().start();
        engine.runStatusLine().setRunning(true);
        engine.activity().setCompactLiveStatus(QStringLiteral("Reading files…"));
        engine.activity().setLiveTaskTitle(QStringLiteral("Build Tally"));
        engine.progress().apply(0.4, QStringLiteral("Building"), QStringLiteral("step 2"), QStringLiteral("m"));
        return token;
    }

    // A background job that runs, with its token under its job id.
    std::shared_ptr<CancelToken> startBackgroundJob(AgentJob running)
    {
        auto token = std::make_shared<CancelToken>();
        RunPartsSeed(engine.runs()).background().keepToken(running.id, token);
        QList<AgentJob> jobs = engine.live().jobs();
        jobs.append(running);
        RunPartsSeed(engine.runs()).background().setJobs(jobs);
        engine.runStatusLine().setRunning(true);
        return token;
    }

    QUuid startConcurrentTask(DerozuTaskRunStatus status = DerozuTaskRunStatus::running)
    {
        AgentTaskManager::ManagedTask task;
        task.id = QUuid::createUuid();
        task.title = QStringLiteral("Side task");
        task.status = status;
        task.subStatus = QStringLiteral("Still working…");
        QList<AgentTaskManager::ManagedTask> tasks = engine.taskManager().tasks();
        tasks.append(task);
        engine.taskManager().setTasks(tasks);
        engine.taskManager().startHeartbeat(task.id);
        engine.activity().syncWorkingTasks();
        engine.runStatusLine().setRunning(true);
        return task.id;
    }

    QList<JobStatus> jobStatuses() const
    {
        QList<JobStatus> statuses;
        for (const AgentJob& j : engine.live().jobs())
            statuses.append(j.status);
        return statuses;
    }

    qsizetype stopRows() const
    {
        return std::count_if(engine.live().liveActivityFeed().cbegin(), engine.live().liveActivityFeed().cend(),
                             [](const LiveActivityFeedEntry& row) {
                                 return row.title == QStringLiteral("⏹ Stopped by user")
                                     && row.detail == QStringLiteral("All agent tasks cancelled");
                             });
    }

    static qsizetype logLines(const QString& message)
    {
        const QList<StudioLogEntry> entries = StudioLog::entries();
        return std::count_if(entries.cbegin(), entries.cend(), [&message](const StudioLogEntry& entry) {
            return entry.level == QStringLiteral("INFO") && entry.message == message;
        });
    }

    // Offers a plan choice and counts how often the waiting run wakes, with what.
    QCoro::Task<void> waitForChoice(std::shared_ptr<QList<TaskOrchestrator::PlanSelection>> answers)
    {
        PlanOption option;
        option.id = QUuid::createUuid();
        option.title = QStringLiteral("Plan A");
        QList<PlanOption> options{option};
        QCoro::Task<TaskOrchestrator::PlanSelection> wait
            = RunPartsSeed(engine.runs()).planChoice().wait(options, QStringLiteral("build Tally"), ModelProfile());
        TaskOrchestrator::PlanSelection selection = co_await std::move(wait);
        answers->append(selection);
    }

    static void drainEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

};

TEST_F(RunControllerStopTest, FreshEngineIsIdleAndTheIdleBarHasTheWorkerLimitAsSlots)
{
    const RunController& runs = engine.runs();
    EXPECT_FALSE(runs.foreground().busy());
    EXPECT_FALSE(runs.foreground().startedAt().has_value());
    EXPECT_FALSE(runs.foreground().token());
    EXPECT_FALSE(runs.foreground().taskID().has_value());

    StudioPreferences& preferences = StudioPreferences::shared();
    const int savedWorkers = preferences.workerCount();
    struct Case {
        int preference;
        QString prompt;
        int limit;
    };
    // The preference is capped at 7; a prompt gets the machine's share for its kind.
    for (const Case& c : {Case{1, QString(), 1}, Case{4, QString(), 4}, Case{12, QString(), 7},
                          Case{12, QStringLiteral("convert 3 pdf files"), 3}}) {
        SCOPED_TRACE(c.preference);
        preferences.setWorkerCount(c.preference);
        EXPECT_EQ(RunPartsSeed(engine.runs()).background().workerLimit(AgentMode::max, c.prompt), c.limit);
    }
    preferences.setWorkerCount(5);
    JobProgressSnapshot expected;
    expected.maxWorkers = 5;
    EXPECT_EQ(engine.runs().idleProgressSnapshot(), expected);
    preferences.setWorkerCount(savedWorkers);
}

TEST_F(RunControllerStopTest, StopFromEveryBusyShapeLeavesTheEngineIdle)
{
    struct Shape {
        const char* name;
        std::function<void()> start;
    };
    const QList<Shape> shapes{
        {"foreground", [this] { startForeground(); }},
        {"background jobs",
         [this] {
             startBackgroundJob(job(JobStatus::running));
             QList<AgentJob> jobs = engine.live().jobs();
             jobs.append(job(JobStatus::queued));
             RunPartsSeed(engine.runs()).background().setJobs(jobs);
         }},
        {"concurrent tasks", [this] { startConcurrentTask(); }},
        {"everything at once",
         [this] {
             startForeground();
             startBackgroundJob(job(JobStatus::running));
             startConcurrentTask();
             startConcurrentTask(DerozuTaskRunStatus::queued);
         }},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        shape.start();
        QList<std::shared_ptr<CancelToken>> tokens = RunPartsSeed(engine.runs()).background().tokens();
        if (RunPartsSeed(engine.runs()).foreground().token())
            tokens.append(RunPartsSeed(engine.runs()).foreground().token());
        const qsizetype rowsBefore = stopRows();

        engine.stop();

        for (const std::shared_ptr<CancelToken>& token : tokens)
            EXPECT_TRUE(token->isCancelled());
        RunController& runs = engine.runs();
        EXPECT_FALSE(runs.foreground().token());
        EXPECT_TRUE(runs.background().tokens().isEmpty());
        EXPECT_FALSE(runs.foreground().busy());
        EXPECT_FALSE(runs.foreground().taskID().has_value());
        EXPECT_FALSE(runs.foreground().concurrentTaskContext().has_value());
        EXPECT_FALSE(engine.heartbeat().isRunning());
        EXPECT_FALSE(engine.live().isRunning());
        EXPECT_FALSE(engine.runs().hasActiveAgentWork());
        EXPECT_EQ(engine.taskManager().runningCount(), 0);
        for (const AgentTaskManager::ManagedTask& task : engine.taskManager().tasks()) {
            EXPECT_EQ(task.status, DerozuTaskRunStatus::cancelled);
            EXPECT_EQ(task.subStatus, QStringLiteral("Stopped"));
        }
        for (const JobStatus status : jobStatuses())
            EXPECT_EQ(status, JobStatus::cancelled);
        EXPECT_TRUE(engine.live().workingTasks().isEmpty());
        EXPECT_TRUE(engine.live().workerTabTasks().isEmpty());
        EXPECT_TRUE(engine.live().compactLiveStatus().isEmpty());
        EXPECT_TRUE(engine.live().liveTaskTitle().isEmpty());
        EXPECT_TRUE(engine.live().liveActiveModelName().isEmpty());
        EXPECT_EQ(engine.live().jobProgress(), engine.runs().idleProgressSnapshot());
        EXPECT_EQ(stopRows(), rowsBefore + 1);
        EXPECT_EQ(engine.live().statusLine(), QStringLiteral("Stopped — press ↩ to send"));
    }
}

TEST_F(RunControllerStopTest, StopResetsMissionsAndLiveDisplaysButKeepsTheChatQueueAndLock)
{
    startForeground();
    const QDateTime startedAt = *RunPartsSeed(engine.runs()).foreground().startedAt();
    RunPartsSeed runs(engine.runs());
    runs.todos().setActiveTaskID(QUuid::createUuid());
    MissionCoordinator& missions = engine.missions();
    missions.startWorkerMission(QStringLiteral("big build"), {QStringLiteral("slice")}, QStringLiteral("ctx"),
                                std::nullopt);
    missions.deployArmy(DedeDaZezuzavCoordinator::Mission{.masterPrompt = QStringLiteral("army")});
    missions.registerWorkerJob(QUuid::createUuid(), 2);
    missions.setHyperProjectRoot(QStringLiteral("/tmp/x"));
    missions.mapAgentJobToManifestJob(QUuid::createUuid(), QStringLiteral("job-1"));
    missions.linkManifestJobToHyper(QStringLiteral("job-1"), true);
    missions.setManifestStepwise(true);
    missions.setManifestJobContext(QStringLiteral("context"));
    missions.setQueueDrainContext(QStringLiteral("ctx"), std::nullopt);
    runs.build().markOnCompleteFulfilled(ParsedUserJob::OnCompleteAction{});
    engine.activity().setHyperMissionLog({QStringLiteral("worker 1 up")});
    engine.activity().pushThinking(QStringLiteral("Planning"), AgentThinkingLineKind::planning);
    engine.activity().appendThought(QStringLiteral("thinking"), AgentThoughtPhase::reasoning);
    engine.activity().setThinkingStartedAt(startedAt);
    engine.trace().setThoughtHeaderSeconds(12);
    engine.trace().setPlannedNextStep(QStringLiteral("next"));
    engine.trace().setResearchPreview(QStringLiteral("found"));
    engine.progressPulse().start(0.1, 0.5, QStringLiteral("Planning"), QString());

    const QList<ChatMessage> chat{ChatMessage{}};
    engine.chatRows().setMessages(chat);
    engine.chatPanel().keepQueuedPrompt(QStringLiteral("next request"));
    engine.chatPanel().keepQueuedAttachments({ChatAttachment{}});
    engine.chatPanel().stageAttachments({ChatAttachment{}});
    LiveStateSeed(engine.live()).setActiveChatProjectPath(QStringLiteral("/tmp/Tally"));
    engine.chatPanel().rememberUserPrompt(QStringLiteral("build Tally"));
    engine.activity().appendLog(QStringLiteral("a log line"));
    const QString terminal = engine.live().terminalLog();

    engine.stop();

    EXPECT_FALSE(runs.todos().activeTaskID().has_value());
    EXPECT_FALSE(missions.hyperMission().has_value());
    EXPECT_FALSE(missions.armyMission().has_value());
    EXPECT_TRUE(missions.activeMissionJobIDs().isEmpty());
    EXPECT_TRUE(missions.hyperWorkerJobMap().isEmpty());
    EXPECT_FALSE(missions.hyperProjectRoot().has_value());
    EXPECT_TRUE(missions.manifestAgentJobMap().isEmpty());
    EXPECT_TRUE(missions.manifestHyperJobLink().isEmpty());
    EXPECT_FALSE(missions.manifestStepwise());
    EXPECT_TRUE(missions.manifestJobContext().isEmpty());
    EXPECT_FALSE(missions.queueDrainContext().has_value());
    EXPECT_TRUE(runs.build().fulfilledOnComplete().empty());
    EXPECT_FALSE(engine.progressPulse().isRunning());
    EXPECT_TRUE(engine.live().hyperMissionLog().isEmpty());
    EXPECT_TRUE(engine.live().thinkingLines().isEmpty());
    EXPECT_TRUE(engine.live().thoughtLog().isEmpty());
    EXPECT_TRUE(engine.live().traceEvents().isEmpty());
    EXPECT_FALSE(engine.live().thinkingStartedAt().has_value());
    EXPECT_EQ(engine.live().thoughtHeaderSeconds(), 0);
    EXPECT_TRUE(engine.live().plannedNextStep().isEmpty());
    EXPECT_TRUE(engine.live().researchPreview().isEmpty());
    EXPECT_TRUE(engine.live().workTrace().isEmpty());

    // The run's own clean-up clears its start time; the user's things stay.
    EXPECT_EQ(runs.foreground().startedAt(), startedAt);
    EXPECT_EQ(engine.live().messages(), chat);
    EXPECT_EQ(engine.live().queuedPrompt(), QStringLiteral("next request"));
    EXPECT_EQ(engine.live().queuedAttachments().size(), 1);
    EXPECT_EQ(engine.live().pendingAttachments().size(), 1);
    EXPECT_EQ(engine.live().activeChatProjectPath(), QStringLiteral("/tmp/Tally"));
    EXPECT_EQ(engine.live().lastUserPrompt(), QStringLiteral("build Tally"));
    EXPECT_EQ(engine.live().terminalLog(), terminal);

    // The pulse is really gone: time moving on changes no progress.
    clockScope.clock().advance(std::chrono::seconds(5));
    EXPECT_EQ(engine.live().jobProgress(), engine.runs().idleProgressSnapshot());
}

TEST_F(RunControllerStopTest, StopTwiceRepeatsTheRowLogAndQuietRequestOutsideTheCall)
{
    const qsizetype logged = logLines(QStringLiteral("Agent stopped by user"));
    engine.stop();
    // The model unload talks to servers: it runs after Stop has returned.
    EXPECT_EQ(hostServices.quietRequests, 0);
    drainEvents();
    EXPECT_EQ(hostServices.quietRequests, 1);

    engine.stop();
    drainEvents();
    EXPECT_EQ(hostServices.quietRequests, 2);
    EXPECT_EQ(stopRows(), 2);
    EXPECT_EQ(logLines(QStringLiteral("Agent stopped by user")), logged + 2);
}

TEST_F(RunControllerStopTest, StopKeepsEndedJobsAsTheyWere)
{
    RunPartsSeed(engine.runs()).background().setJobs({job(JobStatus::done), job(JobStatus::running, false), job(JobStatus::queued),
                           job(JobStatus::failed), job(JobStatus::cancelled)});
    const QList<AgentJob> before = engine.live().jobs();

    engine.stop();

    EXPECT_EQ(jobStatuses(), (QList<JobStatus>{JobStatus::done, JobStatus::cancelled, JobStatus::cancelled,
                                               JobStatus::failed, JobStatus::cancelled}));
    // Only the status moves; no row is removed or otherwise changed.
    for (qsizetype i = 0; i < before.size(); ++i) {
        AgentJob expected = before[i];
        expected.status = engine.live().jobs()[i].status;
        EXPECT_EQ(engine.live().jobs()[i], expected);
    }
}

TEST_F(RunControllerStopTest, StopAnswersAWaitingPlanChoiceWithSkipExactlyOnce)
{
    startForeground();
    auto answers = std::make_shared<QList<TaskOrchestrator::PlanSelection>>();
    QCoro::Task<void> waiting = waitForChoice(answers);
    ASSERT_TRUE(engine.live().pendingPlanChoice().has_value());
    const QUuid requestID = engine.live().pendingPlanChoice()->requestID;

    engine.stop();
    EXPECT_FALSE(engine.live().pendingPlanChoice().has_value());
    EXPECT_FALSE(RunPartsSeed(engine.runs()).planChoice().isWaiting());
    QCoro::waitFor(std::move(waiting));
    EXPECT_EQ(*answers, (QList<TaskOrchestrator::PlanSelection>{TaskOrchestrator::PlanSelection::skip()}));

    // Neither a second Stop nor a late answer on the old card wakes the run again.
    engine.stop();
    RunPartsSeed(engine.runs()).planChoice().resolve(requestID, TaskOrchestrator::PlanSelection::option(1));
    drainEvents();
    EXPECT_EQ(answers->size(), 1);
    // The card stays unanswered.
    for (const ChatMessage& message : engine.live().messages())
        EXPECT_FALSE(message.planChoiceResolved);
}

TEST_F(RunControllerStopTest, CancellingBackgroundWorkLeavesTheForegroundAlone)
{
    const std::shared_ptr<CancelToken> foreground = startForeground();
    // The foreground run's own entry among the background tasks, under its task row id.
    const QUuid foregroundID = *RunPartsSeed(engine.runs()).foreground().taskID();
    auto foregroundEntry = std::make_shared<CancelToken>();
    RunPartsSeed(engine.runs()).background().keepToken(foregroundID, foregroundEntry);
    const std::shared_ptr<CancelToken> other = startBackgroundJob(job(JobStatus::running));
    QList<AgentJob> jobs = engine.live().jobs();
    jobs.append(job(JobStatus::queued));
    jobs.append(job(JobStatus::running, false));
    jobs.append(job(JobStatus::done));
    RunPartsSeed(engine.runs()).background().setJobs(jobs);
    const QUuid concurrent = startConcurrentTask();
    RunController& runs = engine.runs();
    MissionCoordinator& missions = engine.missions();
    missions.deployArmy(DedeDaZezuzavCoordinator::Mission());
    missions.startWorkerMission(QString(), {}, QString(), std::nullopt);
    missions.registerWorkerJob(QUuid::createUuid(), 0);
    missions.setManifestStepwise(true);
    engine.activity().setHyperMissionLog({QStringLiteral("worker up")});
    JobProgressSnapshot progress = engine.live().jobProgress();
    progress.hyperModeActive = true;
    engine.progress().setJobProgress(progress);
    engine.runStatusLine().post(StatusSource::run, QStringLiteral("Working…"));
    const qsizetype rows = engine.live().liveActivityFeed().size();

    const qsizetype staleLinesBefore = logLines(QStringLiteral("Cancelled stale background jobs for new user message"));
    engine.runs().cancelAllBackgroundWork();

    EXPECT_FALSE(foreground->isCancelled());
    EXPECT_FALSE(foregroundEntry->isCancelled());
    EXPECT_TRUE(other->isCancelled());
    EXPECT_EQ(runs.background().tokenIDs(), QList<QUuid>{foregroundID});
    EXPECT_EQ(jobStatuses(), (QList<JobStatus>{JobStatus::cancelled, JobStatus::cancelled, JobStatus::running,
                                               JobStatus::done}));
    EXPECT_FALSE(missions.armyMission().has_value());
    EXPECT_FALSE(missions.hyperMission().has_value());
    EXPECT_TRUE(missions.activeMissionJobIDs().isEmpty());
    EXPECT_FALSE(missions.manifestStepwise());
    EXPECT_TRUE(engine.live().hyperMissionLog().isEmpty());
    progress.hyperModeActive = false;
    EXPECT_EQ(engine.live().jobProgress(), progress);

    EXPECT_TRUE(runs.foreground().busy());
    EXPECT_EQ(runs.foreground().taskID(), foregroundID);
    EXPECT_TRUE(engine.live().isRunning());
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("Working…"));
    EXPECT_EQ(engine.taskManager().task(concurrent)->status, DerozuTaskRunStatus::running);
    EXPECT_EQ(engine.live().liveActivityFeed().size(), rows);
    // It does not stand the army down, so no models are unloaded.
    drainEvents();
    EXPECT_EQ(hostServices.quietRequests, 0);
    EXPECT_EQ(logLines(QStringLiteral("Cancelled stale background jobs for new user message")), staleLinesBefore + 1);
}

TEST_F(RunControllerStopTest, StoppingTheForegroundWhileABackgroundJobRunsKeepsTheEngineBusy)
{
    const std::shared_ptr<CancelToken> foreground = startForeground();
    const QDateTime startedAt = *RunPartsSeed(engine.runs()).foreground().startedAt();
    const QUuid foregroundID = *RunPartsSeed(engine.runs()).foreground().taskID();
    const std::shared_ptr<CancelToken> background = startBackgroundJob(job(JobStatus::running));
    engine.activity().pushThinking(QStringLiteral("Planning"), AgentThinkingLineKind::planning);

    engine.stopTask(foregroundID);

    EXPECT_TRUE(foreground->isCancelled());
    EXPECT_FALSE(background->isCancelled());
    const RunController& runs = engine.runs();
    // The handle stays for the run's own end; its live lists are the run's to finish.
    EXPECT_EQ(runs.foreground().token(), foreground);
    EXPECT_FALSE(runs.foreground().busy());
    EXPECT_FALSE(runs.foreground().taskID().has_value());
    EXPECT_FALSE(runs.foreground().concurrentTaskContext().has_value());
    EXPECT_FALSE(engine.heartbeat().isRunning());
    EXPECT_EQ(runs.foreground().startedAt(), startedAt);
    EXPECT_FALSE(engine.live().thinkingLines().isEmpty());
    EXPECT_TRUE(engine.live().compactLiveStatus().isEmpty());
    EXPECT_TRUE(engine.live().liveTaskTitle().isEmpty());
    EXPECT_TRUE(engine.live().isRunning());
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("1 background job(s) running — ↩ to send more"));
}

TEST_F(RunControllerStopTest, StoppingOneTaskOfEachKind)
{
    struct Case {
        const char* name;
        std::function<QUuid()> start;
        JobStatus jobAfter;
    };
    const QList<Case> cases{
        {"the only background job",
         [this] {
             const AgentJob running = job(JobStatus::running);
             startBackgroundJob(running);
             return running.id;
         },
         JobStatus::cancelled},
        {"a queued job", [this] {
             RunPartsSeed(engine.runs()).background().setJobs({job(JobStatus::queued)});
             engine.runStatusLine().setRunning(true);
             return engine.live().jobs().last().id;
         },
         JobStatus::cancelled},
        {"a job already done", [this] {
             RunPartsSeed(engine.runs()).background().setJobs({job(JobStatus::done)});
             return engine.live().jobs().last().id;
         },
         JobStatus::done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunPartsSeed(engine.runs()).background().setJobs({});
        const QUuid id = c.start();

        engine.stopTask(id);

        EXPECT_FALSE(RunPartsSeed(engine.runs()).background().token(id));
        EXPECT_EQ(engine.live().jobs().last().status, c.jobAfter);
        EXPECT_FALSE(engine.live().isRunning());
        EXPECT_TRUE(engine.live().workingTasks().isEmpty());
        EXPECT_EQ(engine.live().statusLine(), QStringLiteral("Stopped task — press ↩ to send"));
    }

    // A concurrent task among two: only its row stops, the other keeps the engine busy.
    const QUuid stopped = startConcurrentTask();
    const QUuid kept = startConcurrentTask();
    engine.stopTask(stopped);
    EXPECT_EQ(engine.taskManager().task(stopped)->status, DerozuTaskRunStatus::cancelled);
    EXPECT_EQ(engine.taskManager().task(stopped)->subStatus, QStringLiteral("Stopped"));
    EXPECT_EQ(engine.taskManager().task(kept)->status, DerozuTaskRunStatus::running);
    ASSERT_EQ(engine.live().workingTasks().size(), 1);
    EXPECT_EQ(engine.live().workingTasks().first().id, kept);
    EXPECT_TRUE(engine.live().isRunning());
}

TEST_F(RunControllerStopTest, UnknownTaskIdStillLogsAndRecomputesTheBusyState)
{
    // A running flag that no work backs any more.
    engine.runStatusLine().setRunning(true);
    LiveStateSeed(engine.live()).setWorkingTasks(
        {DerozuActiveTask{.id = QUuid::createUuid(), .title = QStringLiteral("gone"), .modelName = {}, .subStatus = {}}});
    const QUuid id = QUuid::fromString(QStringLiteral("{0a1b2c3d-0000-4000-8000-000000000000}"));
    const QString line = QStringLiteral("Stopped agent task 0A1B2C3D");
    const qsizetype logged = logLines(line);

    engine.stopTask(id);

    EXPECT_FALSE(engine.live().isRunning());
    EXPECT_TRUE(engine.live().workingTasks().isEmpty());
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("Stopped task — press ↩ to send"));
    EXPECT_EQ(logLines(line), logged + 1);

    // With other work going on, the same call leaves the engine busy.
    const std::shared_ptr<CancelToken> background = startBackgroundJob(job(JobStatus::running));
    engine.stopTask(id);
    EXPECT_FALSE(background->isCancelled());
    EXPECT_TRUE(engine.live().isRunning());
    EXPECT_EQ(logLines(line), logged + 2);
}

TEST_F(RunControllerStopTest, StoppingOneTaskLeavesAWaitingPlanChoiceOpen)
{
    startForeground();
    auto answers = std::make_shared<QList<TaskOrchestrator::PlanSelection>>();
    QCoro::Task<void> waiting = waitForChoice(answers);
    const QUuid requestID = engine.live().pendingPlanChoice()->requestID;

    engine.stopTask(*RunPartsSeed(engine.runs()).foreground().taskID());
    drainEvents();
    EXPECT_TRUE(answers->isEmpty());
    ASSERT_TRUE(engine.live().pendingPlanChoice().has_value());

    RunPartsSeed(engine.runs()).planChoice().resolve(requestID, TaskOrchestrator::PlanSelection::option(1));
    QCoro::waitFor(std::move(waiting));
    EXPECT_EQ(*answers, (QList<TaskOrchestrator::PlanSelection>{TaskOrchestrator::PlanSelection::option(1)}));
}

TEST_F(RunControllerStopTest, FinishingAJobRecordsItsEndOnceAndFreesTheEngine)
{
    const AgentJob running = job(JobStatus::running);
    const std::shared_ptr<CancelToken> token = startBackgroundJob(running);
    const AgentJob stopped = job(JobStatus::cancelled);
    QList<AgentJob> jobs = engine.live().jobs();
    jobs.append(stopped);
    RunPartsSeed(engine.runs()).background().setJobs(jobs);

    RunPartsSeed(engine.runs()).background().finishJob(running.id, QStringLiteral("Built Tally."), false);

    const AgentJob& done = engine.live().jobs().first();
    EXPECT_EQ(done.status, JobStatus::done);
    EXPECT_EQ(done.result, QStringLiteral("Built Tally."));
    EXPECT_EQ(done.finishedAt, clockScope.clock().now());
    EXPECT_TRUE(token->isCancelled());
    EXPECT_TRUE(RunPartsSeed(engine.runs()).background().tokens().isEmpty());
    ASSERT_FALSE(engine.live().messages().isEmpty());
    EXPECT_EQ(engine.live().messages().last().role, ChatMessageRole::jobComplete);
    EXPECT_TRUE(engine.live().messages().last().text.endsWith(QStringLiteral("\nBuilt Tally.")));
    EXPECT_EQ(engine.live().messages().last().jobID, running.id);

    // A job that already ended (finished, or cancelled by Stop) keeps that ending.
    const qsizetype messages = engine.live().messages().size();
    RunPartsSeed(engine.runs()).background().finishJob(running.id, QStringLiteral("again"), true);
    RunPartsSeed(engine.runs()).background().finishJob(stopped.id, QStringLiteral("late result"), false);
    RunPartsSeed(engine.runs()).background().finishJob(QUuid::createUuid(), QStringLiteral("nobody"), false);
    EXPECT_EQ(jobStatuses(), (QList<JobStatus>{JobStatus::done, JobStatus::cancelled}));
    EXPECT_EQ(engine.live().messages().size(), messages);
}

// A real run against a scripted model: once its task is stopped, the run that wakes up
// from its model step goes straight to its end and starts no tool.
class RunControllerStoppedRunTest : public AgentToolFixture {
protected:
    void SetUp() override
    {
        AgentToolFixture::SetUp();
        closeModelRoutes();
    }

    QCoro::Task<bool> endsCancelled(QString prompt)
    {
        try {
            QString answer = co_await engine->agentLoop().runLoop(prompt, projects, AgentMode::fast, model.profile());
            Q_UNUSED(answer);
        } catch (const AgentRunCancelled&) {
            co_return true;
        } catch (...) {
        }
        co_return false;
    }

    ScriptedModelServer model;
};

TEST_F(RunControllerStoppedRunTest, RunWhoseTaskWasStoppedWakesToItsEndAndStartsNoTool)
{
    const QString notes = projects + "/notes.txt";
    model.replyToolCall("write_file", {{"path", notes}, {"content", "remember the milk"}});
    model.alwaysText("done");
    auto token = std::make_shared<CancelToken>();
    RunPartsSeed runs(engine->runs());
    runs.foreground().markBusy(token, runs.foreground().startedAt());
    runs.foreground().openTaskRow(QUuid::createUuid());
    engine->chatPanel().rememberUserPrompt("write my notes");

    QCoro::Task<bool> run = endsCancelled("write my notes");
    // Let the model answer while the run is suspended, then stop its task before the
    // run gets to see the answer.
    QElapsedTimer waited;
    waited.start();
    while (model.conversations().isEmpty() && waited.elapsed() < 5000)
        QThread::msleep(2);
    ASSERT_EQ(model.conversations().size(), 1);
    QThread::msleep(50);
    engine->stopTask(*runs.foreground().taskID());

    EXPECT_TRUE(QCoro::waitFor(std::move(run)));
    EXPECT_FALSE(QFileInfo::exists(notes));
    EXPECT_EQ(model.conversations().size(), 1);
}

} // namespace
