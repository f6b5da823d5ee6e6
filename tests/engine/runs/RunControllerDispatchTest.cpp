/*
 * Puts an engine into a chosen state, sends it one or more prepared requests and checks
 * synchronously where each one ended up. The state has three inputs: the queue mode in the shared
 * preferences, the foreground's busy flag and the number of running task rows. The outcome is read
 * back from the live state, the task manager, the run controller and the log. Parts that a
 * dispatch reaches only indirectly, such as the queued slot, the queue cap and the to-do queue,
 * are driven directly through RunPartsSeed. No test waits on the event loop, so every check sees
 * what the call left when it returned.
 */
#include "engine/EngineFixture.h"

#include "platform/Clock.h"
#include "platform/Text.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/AgentTaskManager.h"

#include "support/RunPartsSeed.h"

#include <QSet>
#include <QUrl>

namespace {

// Where a prepared request goes while no model is bound: the decisions and what they
// leave in the chat, the job list, the task rows, the queued slot and the status. Runs
// that start here find no registry, so jobs stay queued and nothing calls a model.
class RunControllerDispatchTest : public EngineFixture {
protected:
    // The preferences object is shared by the whole process, so a value set in one test would
    // still hold in the next. These three are the ones the tests change; a test that sets another
    // preference must have it saved here and restored in TearDown.
    void SetUp() override
    {
        StudioPreferences& preferences = StudioPreferences::shared();
        savedQueueMode = preferences.queueMode();
        savedSuperMax = preferences.superMaxEnabled();
        savedWorkers = preferences.workerCount();
    }

    void TearDown() override
    {
        StudioPreferences& preferences = StudioPreferences::shared();
        preferences.setQueueMode(savedQueueMode);
        preferences.setSuperMaxEnabled(savedSuperMax);
        preferences.setWorkerCount(savedWorkers);
    }

    // Builds a request as if its prompt had already been read: the intent is filled in by hand, so
    // the kind is what the test says and not what the wording suggests. The intent's lower-case
    // copy has to follow the prompt. The defaults describe a plain fast request that is not asked
    // to become a job.
    static PreparedRequest request(const QString& prompt, AgentMode mode = AgentMode::fast, bool queueJob = false,
                                   MasterTaskIntent::KindTag kind = MasterTaskIntent::KindTag::genericAction)
    {
        PreparedRequest prepared;
        prepared.prompt = prompt;
        prepared.context = QStringLiteral("ACTIVE CHAT PROJECT: none");
        prepared.reading.intent.prompt = prompt;
        prepared.reading.intent.lower = prompt.toLower();
        prepared.reading.intent.kind.tag = kind;
        prepared.mode = mode;
        prepared.profile = ModelProfile::composerFast();
        prepared.queueJob = queueJob;
        return prepared;
    }

    // A foreground run that started just now, so no watchdog takes it for stuck.
    void markForegroundBusy()
    {
        // The foreground's current token is handed back to it, so only the busy flag and the start
        // time are new.
        RunPartsSeed(engine.runs()).foreground().markBusy(RunPartsSeed(engine.runs()).foreground().token(), Clock::shared().now());
    }

    // `count` running task rows of other agent tasks.
    void addRunningRows(int count)
    {
        // setTasks takes the complete list, so the present rows are read first and the new ones
        // appended. The rows have no job behind them: they raise runningCount() but leave
        // live().jobs() as it was.
        QList<AgentTaskManager::ManagedTask> rows = engine.taskManager().tasks();
        for (int i = 0; i < count; ++i) {
            AgentTaskManager::ManagedTask row;
            row.id = QUuid::createUuid();
            row.status = DerozuTaskRunStatus::running;
            rows.append(row);
        }
        engine.taskManager().setTasks(rows);
    }

    QList<ChatMessage> rowsOf(ChatMessageRole role) const
    {
        QList<ChatMessage> rows;
        for (const ChatMessage& message : engine.live().messages()) {
            if (message.role == role)
                rows.append(message);
        }
        return rows;
    }

    // The log keeps its newest 500 lines, so lines are told apart by id, not counted.
    static QSet<QUuid> logMark()
    {
        // Take the mark before the action under test. With a full log of 500 lines, one new line
        // pushes out an old one and the size stays 500, so comparing sizes would show nothing.
        QSet<QUuid> ids;
        for (const StudioLogEntry& entry : StudioLog::entries())
            ids.insert(entry.id);
        return ids;
    }

    static qsizetype newLogLines(const QString& message, const QSet<QUuid>& mark)
    {
        // The message must match in full, not just contain the text. Lines whose id is in the mark
        // were there before the action and are left out.
        const QList<StudioLogEntry> entries = StudioLog::entries();
        return std::count_if(entries.cbegin(), entries.cend(), [&](const StudioLogEntry& entry) {
            return entry.message == message && !mark.contains(entry.id);
        });
    }

    static ChatAttachment attachment(const QString& path)
    {
        return ChatAttachment{QUuid::createUuid(), QUrl::fromLocalFile(path), false};
    }

    // These starting values are overwritten by SetUp before a test body runs.
    QueueSendMode savedQueueMode = QueueSendMode::afterCurrent;
    bool savedSuperMax = true;
    int savedWorkers = 1;
};

TEST_F(RunControllerDispatchTest, BusyForegroundQueuesTheRequestAndASecondQueueingWins)
{
    StudioPreferences::shared().setQueueMode(QueueSendMode::afterCurrent);
    markForegroundBusy();
    const QSet<QUuid> mark = logMark();

    // The first request uses max and the second fast, so lastRunMode() shows that the mode is
    // recorded even when the request is only queued and no run starts.
    PreparedRequest first = request("add a dark mode toggle to the settings screen", AgentMode::max);
    first.attachments = {attachment("/tmp/one.png")};
    engine.runs().dispatchPrepared(first);

    EXPECT_EQ(engine.live().queuedPrompt(), first.prompt);
    EXPECT_EQ(engine.live().queuedAttachments(), first.attachments);
    // The queue's own status gives way to the reason at once.
    EXPECT_EQ(engine.live().statusLine(), "Agent busy — message queued (or press Stop)");
    EXPECT_EQ(engine.live().jobProgress().fraction, 0.03);
    EXPECT_EQ(engine.live().jobProgress().phase, "Starting");
    // This prompt has 45 characters, so the 50 character limit leaves it whole.
    EXPECT_EQ(engine.live().jobProgress().detail, Text::prefix(first.prompt, 50));
    EXPECT_EQ(engine.runs().lastRunMode(), AgentMode::max);
    EXPECT_EQ(newLogLines("Message queued", mark), 1);

    // Sent without attachments on purpose: the empty list checked below proves that the second
    // queueing replaces the whole slot, and that the first request's picture does not stay behind
    // with the new prompt.
    const PreparedRequest second = request("rename the app to Lumen", AgentMode::fast);
    engine.runs().dispatchPrepared(second);
    EXPECT_EQ(engine.live().queuedPrompt(), second.prompt);
    EXPECT_TRUE(engine.live().queuedAttachments().isEmpty());
    EXPECT_EQ(engine.runs().lastRunMode(), AgentMode::fast);
    // A queued prompt shows in the queue bar only: no chat row, no job, no task.
    EXPECT_TRUE(engine.live().messages().isEmpty());
    EXPECT_TRUE(engine.live().jobs().isEmpty());
    EXPECT_TRUE(engine.taskManager().tasks().isEmpty());
}

TEST_F(RunControllerDispatchTest, QueuePromptSetsItsOwnStatus)
{
    // Queued directly, without a dispatch, so no busy reason is written over the status that the
    // queue sets itself.
    RunPartsSeed(engine.runs()).queued().queuePrompt("write the release notes");
    EXPECT_EQ(engine.live().queuedPrompt(), "write the release notes");
    EXPECT_EQ(engine.live().statusLine(), "1 queued — ↩ to send after current job");
}

TEST_F(RunControllerDispatchTest, MultitaskRunsUpToThreeTasksBesideTheForegroundThenQueues)
{
    // Multitask mode with a busy foreground is what sends these requests to tasks of their own.
    // The foreground run is not one of the three: it has no task row here, so runningCount()
    // counts only the tasks beside it.
    StudioPreferences::shared().setQueueMode(QueueSendMode::multitask);
    markForegroundBusy();
    const QStringList prompts{"fix the login crash in Notes", "add export to csv in Ledger",
                              "write unit tests for the parser"};
    for (const QString& prompt : prompts)
        engine.runs().dispatchPrepared(request(prompt));

    ASSERT_EQ(engine.taskManager().runningCount(), 3);
    ASSERT_EQ(engine.live().jobs().size(), 3);
    const QList<ChatMessage> users = rowsOf(ChatMessageRole::user);
    ASSERT_EQ(users.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Newest first in the job list; the user's rows in the order sent.
        const AgentJob& job = engine.live().jobs()[2 - i];
        EXPECT_EQ(job.prompt, prompts[i]);
        EXPECT_TRUE(job.isBackground);
        EXPECT_EQ(users[i].text, prompts[i]);
        EXPECT_EQ(users[i].jobID, job.id);
        // A task shares its id with its job, and its row points to the user's chat message. The
        // three records must agree, or a task could not be traced back to the prompt that started
        // it.
        const std::optional<AgentTaskManager::ManagedTask> row = engine.taskManager().task(job.id);
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->messageID, users[i].id);
        EXPECT_EQ(row->title, job.title);
        EXPECT_FALSE(row->isForeground);
    }
    EXPECT_TRUE(engine.live().isRunning());
    EXPECT_TRUE(engine.live().messages().last().text.endsWith(" — running in parallel"));
    EXPECT_TRUE(engine.live().queuedPrompt().isEmpty());

    // The fourth request finds three tasks running and goes to the queued slot. The job count
    // stays at 3, so no job is left behind for it.
    engine.runs().dispatchPrepared(request("and update the readme"));
    EXPECT_EQ(engine.live().queuedPrompt(), "and update the readme");
    EXPECT_EQ(engine.live().statusLine(), "3 tasks running — prompt queued");
    EXPECT_EQ(engine.live().jobs().size(), 3);

    // Stop reaches every task beside the foreground run.
    engine.stop();
    EXPECT_EQ(engine.taskManager().runningCount(), 0);
    // Stopped jobs stay in the list with the cancelled status; they are not removed.
    for (const AgentJob& job : engine.live().jobs())
        EXPECT_EQ(job.status, JobStatus::cancelled);
}

TEST_F(RunControllerDispatchTest, MultitaskWithAFreeForegroundButARunningTaskStartsAnotherTask)
{
    StudioPreferences::shared().setQueueMode(QueueSendMode::multitask);
    // The row alone makes the engine count as occupied, although the foreground is free. It has no
    // job, which is why the checks below expect two running tasks but a single job.
    addRunningRows(1);
    engine.runs().dispatchPrepared(request("tidy the asset catalog"));
    EXPECT_FALSE(RunPartsSeed(engine.runs()).foreground().busy());
    EXPECT_EQ(engine.taskManager().runningCount(), 2);
    ASSERT_EQ(engine.live().jobs().size(), 1);
    EXPECT_EQ(engine.live().jobs().first().prompt, "tidy the asset catalog");
}

TEST_F(RunControllerDispatchTest, ImageRequestBehindABusyRunDependsOnTheQueueMode)
{
    const PreparedRequest image =
        request("draw a sunset over the sea", AgentMode::max, false, MasterTaskIntent::KindTag::imageCreate);
    markForegroundBusy();

    StudioPreferences::shared().setQueueMode(QueueSendMode::afterCurrent);
    engine.runs().dispatchPrepared(image);
    EXPECT_EQ(engine.live().queuedPrompt(), image.prompt);
    EXPECT_EQ(engine.taskManager().runningCount(), 0);

    // Empties the slot by hand and leaves the foreground busy, so the second dispatch differs from
    // the first in the queue mode alone.
    engine.chatPanel().keepQueuedPrompt(QString());
    StudioPreferences::shared().setQueueMode(QueueSendMode::multitask);
    engine.runs().dispatchPrepared(image);
    EXPECT_TRUE(engine.live().queuedPrompt().isEmpty());
    EXPECT_EQ(engine.taskManager().runningCount(), 1);
}

TEST_F(RunControllerDispatchTest, DirectScaffoldBehindABusyRunWaitsEvenInMultitaskMode)
{
    StudioPreferences::shared().setQueueMode(QueueSendMode::multitask);
    markForegroundBusy();
    // The request also asks to be a job, yet neither that nor multitask mode applies while the
    // foreground is busy: the scaffold waits in the slot, with no job and no task row.
    const PreparedRequest scaffold =
        request("make a calculator app", AgentMode::fast, true, MasterTaskIntent::KindTag::directScaffold);
    engine.runs().dispatchPrepared(scaffold);
    EXPECT_EQ(engine.live().queuedPrompt(), scaffold.prompt);
    EXPECT_EQ(engine.live().statusLine(), "Agent busy — message queued (or press Stop)");
    EXPECT_TRUE(engine.live().jobs().isEmpty());
    EXPECT_EQ(engine.taskManager().runningCount(), 0);
}

TEST_F(RunControllerDispatchTest, QueuedJobGetsTheStepCapOfItsMode)
{
    struct Case {
        AgentMode mode;
        bool superMax;
        int steps;
    };
    // A fast job gets 12 steps even with super max on. A max job gets 128 with it on and 64 with
    // it off.
    for (const Case& c : {Case{AgentMode::fast, true, 12}, Case{AgentMode::max, true, 128},
                          Case{AgentMode::max, false, 64}}) {
        SCOPED_TRACE(c.steps);
        StudioPreferences::shared().setSuperMaxEnabled(c.superMax);
        // The step count at the end makes each prompt different. The text before it is 85
        // characters long, so the number lies past the 60 characters kept for the title and can be
        // checked only in the job's full prompt.
        const QString prompt = QStringLiteral("Refactor the networking layer so that every request goes through "
                                              "one retrying client ")
            + QString::number(c.steps);
        engine.runs().dispatchPrepared(request(prompt, c.mode, true));

        // New jobs go to the front of the list, so the first is the one just dispatched.
        const AgentJob& job = engine.live().jobs().first();
        EXPECT_EQ(job.maxSteps, c.steps);
        EXPECT_EQ(job.mode, c.mode);
        EXPECT_EQ(job.title, Text::prefix(prompt, 60));
        EXPECT_EQ(job.prompt, prompt);
        EXPECT_EQ(job.profileID, ModelProfile::composerFast().id);
        EXPECT_TRUE(job.isBackground);
        // No registry: the runner leaves the job waiting.
        EXPECT_EQ(job.status, JobStatus::queued);
        const ChatMessage& row = engine.live().messages().last();
        EXPECT_EQ(row.role, ChatMessageRole::jobProgress);
        EXPECT_EQ(row.text, "📋 Queued background job: " + Text::prefix(prompt, 60));
        EXPECT_EQ(row.jobID, job.id);
        EXPECT_EQ(engine.live().activities().first().title, "Job queued");
    }
    // Jobs from all three rounds are still there, since none could start and leave the queue.
    EXPECT_EQ(engine.live().jobs().size(), 3);
    EXPECT_FALSE(RunPartsSeed(engine.runs()).foreground().busy());
}

TEST_F(RunControllerDispatchTest, QueuedJobWaitsAsThePromptWhenAllWorkersAreBusy)
{
    StudioPreferences::shared().setQueueMode(QueueSendMode::afterCurrent);
    StudioPreferences::shared().setWorkerCount(7);
    // The limit is asked for instead of written down, because it need not equal the worker count
    // set above. It must be at least 2, so that at least one row is added below and can be taken
    // away again later.
    const int limit = RunPartsSeed(engine.runs()).background().workerLimit(AgentMode::fast, QString());
    ASSERT_GE(limit, 2);
    markForegroundBusy();
    // The busy foreground run takes one slot: one row fewer than the limit fills them.
    addRunningRows(limit - 1);
    engine.runs().dispatchPrepared(request("index the docs folder", AgentMode::fast, true));
    EXPECT_EQ(engine.live().queuedPrompt(), "index the docs folder");
    EXPECT_EQ(engine.live().statusLine(), "All " + QString::number(limit) + " workers busy — prompt queued");
    EXPECT_TRUE(engine.live().jobs().isEmpty());

    // Dropping one row frees one slot. With a limit of 4, three rows and the foreground run fill
    // it; two rows and the foreground leave room for this job.
    engine.taskManager().setTasks(engine.taskManager().tasks().mid(1));
    engine.runs().dispatchPrepared(request("index the docs folder", AgentMode::fast, true));
    ASSERT_EQ(engine.live().jobs().size(), 1);
    EXPECT_EQ(engine.live().jobs().first().prompt, "index the docs folder");
}

TEST_F(RunControllerDispatchTest, MaxRequestWhileRunningInMultitaskBecomesABackgroundJob)
{
    StudioPreferences::shared().setQueueMode(QueueSendMode::multitask);
    // Only the running status is set; the foreground itself is not busy. The request did not ask
    // to be a job, so it becomes one because of its max mode, the multitask setting and the
    // running status together.
    engine.runStatusLine().setRunning(true);
    engine.runs().dispatchPrepared(request("port the renderer to metal", AgentMode::max));
    ASSERT_EQ(engine.live().jobs().size(), 1);
    EXPECT_EQ(engine.live().jobs().first().mode, AgentMode::max);
    EXPECT_FALSE(RunPartsSeed(engine.runs()).foreground().busy());
}

TEST_F(RunControllerDispatchTest, QueueCapCancelsTheOldestQueuedJobsBeyondThirtyTwo)
{
    QList<AgentJob> jobs;
    AgentJob running;
    running.id = QUuid::createUuid();
    running.status = JobStatus::running;
    jobs.append(running);
    for (int i = 0; i < 40; ++i) {
        // The status is left at its default, and the checks below rely on a new job starting out
        // as queued.
        AgentJob job;
        job.id = QUuid::createUuid();
        job.title = QString::number(i);
        jobs.append(job);
    }
    RunPartsSeed(engine.runs()).background().setJobs(jobs);
    const QString line = "Queue cap — cancelled excess queued jobs";
    const QSet<QUuid> mark = logMark();

    // Of the 40 queued jobs 32 may stay, so 8 are cancelled, with one log line for all of them and
    // not one per job.
    RunPartsSeed(engine.runs()).background().enforceQueueCap();

    EXPECT_EQ(newLogLines(line, mark), 1);
    EXPECT_EQ(engine.live().jobs()[0].status, JobStatus::running);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        // The offset skips the running job at index 0, which does not count towards the cap. The
        // list runs from newest to oldest, so the jobs with i from 32 to 39 are the oldest and are
        // the ones cancelled.
        const AgentJob& job = engine.live().jobs()[i + 1];
        EXPECT_EQ(job.status, i < 32 ? JobStatus::queued : JobStatus::cancelled);
        EXPECT_FALSE(job.result.has_value());
    }

    // At the cap nothing changes and nothing is logged.
    RunPartsSeed(engine.runs()).background().enforceQueueCap();
    // The mark is still the one taken before the first call, so a total of 1 means that the second
    // call logged nothing.
    EXPECT_EQ(newLogLines(line, mark), 1);
}

TEST_F(RunControllerDispatchTest, FlushLeavesABlankQueuedPromptInItsSlot)
{
    // Whitespace is put straight into the slot. The flush must treat it as nothing to send, yet
    // leave it exactly as it was, without trimming or clearing it.
    engine.chatPanel().keepQueuedPrompt(" \n\t ");
    const QSet<QUuid> mark = logMark();
    RunPartsSeed(engine.runs()).queued().flushQueuedIfNeeded(QString(), std::nullopt, AgentMode::fast, ModelProfile::composerFast());
    EXPECT_EQ(engine.live().queuedPrompt(), " \n\t ");
    EXPECT_EQ(newLogLines("Auto-sending queued message after job finished", mark), 0);
    EXPECT_TRUE(engine.live().messages().isEmpty());
}

TEST_F(RunControllerDispatchTest, ToDoEndsOnlyWhenSendLeftNoWorkRunning)
{
    // Two things can keep the to-do active, and each is tried alone: first a busy foreground with
    // no task rows, then a running row with a free foreground. Only when both are gone does the
    // same call clear the active id.
    const QUuid todo = QUuid::createUuid();
    RunPartsSeed(engine.runs()).todos().setActiveTaskID(todo);
    markForegroundBusy();
    RunPartsSeed(engine.runs()).todos().finishUserTaskQueueIfSendReturnedSync();
    EXPECT_EQ(RunPartsSeed(engine.runs()).todos().activeTaskID(), todo);

    RunPartsSeed(engine.runs()).foreground().leaveBusy();
    addRunningRows(1);
    RunPartsSeed(engine.runs()).todos().finishUserTaskQueueIfSendReturnedSync();
    EXPECT_EQ(RunPartsSeed(engine.runs()).todos().activeTaskID(), todo);

    engine.taskManager().setTasks({});
    RunPartsSeed(engine.runs()).todos().finishUserTaskQueueIfSendReturnedSync();
    EXPECT_FALSE(RunPartsSeed(engine.runs()).todos().activeTaskID().has_value());
}

} // namespace

// Looks up the origin in two ways: by job id for jobs and agent tasks, and with no id for the
// foreground run. Each request carries an origin other than the default typed, so a lost origin
// would show.
TEST_F(RunControllerDispatchTest, ARequestsOriginTravelsWithItsForegroundRunTaskOrJob)
{
    // A background job, an agent task beside a busy run, and the foreground run itself.
    PreparedRequest queued = request("package the release notes", AgentMode::fast, true);
    queued.origin = RequestOrigin::remoteTask;
    engine.runs().dispatchPrepared(queued);
    ASSERT_EQ(engine.live().jobs().size(), 1);
    const QUuid job = engine.live().jobs().first().id;
    EXPECT_EQ(engine.live().jobs().first().origin, RequestOrigin::remoteTask);
    EXPECT_EQ(engine.runs().runOrigin(job), RequestOrigin::remoteTask);

    StudioPreferences::shared().setQueueMode(QueueSendMode::multitask);
    markForegroundBusy();
    PreparedRequest beside = request("tidy the asset catalog");
    beside.origin = RequestOrigin::backgroundJob;
    engine.runs().dispatchPrepared(beside);
    ASSERT_EQ(engine.live().jobs().size(), 2);
    EXPECT_EQ(engine.runs().runOrigin(engine.live().jobs().first().id), RequestOrigin::backgroundJob);
    // Asked again after the second dispatch, to show that each job keeps its own origin and the
    // newer one does not replace it.
    EXPECT_EQ(engine.runs().runOrigin(job), RequestOrigin::remoteTask);
    engine.stop();

    StudioPreferences::shared().setQueueMode(QueueSendMode::afterCurrent);
    // The foreground was marked busy by hand and never received a request, so it still reads
    // typed. The origins of the two jobs have not leaked into it.
    EXPECT_EQ(engine.runs().runOrigin(std::nullopt), RequestOrigin::typed);
    PreparedRequest foreground = request("add a dark mode toggle to the settings screen");
    foreground.origin = RequestOrigin::remoteTask;
    engine.runs().dispatchPrepared(foreground);
    EXPECT_EQ(engine.runs().runOrigin(std::nullopt), RequestOrigin::remoteTask);
    // An unknown job id reads the foreground run's origin.
    EXPECT_EQ(engine.runs().runOrigin(QUuid::createUuid()), RequestOrigin::remoteTask);
}
