/*
 * Exercises the watchdogs of the engine's runs: releasing or timing out a foreground run, failing
 * overdue background workers, dropping an invalid project lock and cancelling leftover work. A
 * test puts the engine into a state through RunPartsSeed and LiveStateSeed, calls one watchdog
 * directly, then reads the outcome back from the cancel token, the foreground part and
 * engine.live(). Ages are made by dating starts and creations back from the fixture's clock, so no
 * test waits. Most limits are checked in pairs, at the limit and one second past it, because being
 * equal to a limit does not count as exceeding it.
 */
#include "engine/EngineFixture.h"

#include "engine/ChatSessionTestSupport.h"

#include "platform/CancelToken.h"
#include "platform/PathText.h"
#include "platform/UserDefaults.h"
#include "services/ai/AIEndpoints.h"
#include "services/ai/FrontierModelStore.h"
#include "services/chat/ChatSessionStore.h"
#include "services/engine/loop/RunLimits.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/projects/ProjectRegistry.h"
#include "services/understanding/LocalIntentRouter.h"

#include <QDir>
#include <memory>
#include "support/LiveStateSeed.h"
#include "support/RunPartsSeed.h"

namespace {

class RunControllerWatchdogsTest : public EngineFixture {
protected:
    // The install layout and the project registry are shared by the whole process, so they are
    // reset both here and in the destructor; a project left by one test would otherwise be visible
    // to the next. The fixture keeps ownership of the session store and lends the engine a plain
    // pointer.
    RunControllerWatchdogsTest()
    {
        DuziveInstallLayout::resetForTesting();
        ProjectRegistry::shared().setProjects({});
        store = std::make_unique<ChatSessionStore>();
        engine.sessions().setSessionStore(store.get());
    }
    ~RunControllerWatchdogsTest() override
    {
        FrontierModelStore::setApiKey(QString()); // the key cache outlives the test's home
        ProjectRegistry::shared().setProjects({});
        DuziveInstallLayout::resetForTesting();
    }

    // A configured remote provider: its step time-out is 45 s.
    void useRemoteProvider()
    {
        UserDefaults& defaults = UserDefaults::standard();
        defaults.setBool(QLatin1String(FrontierModelStore::Keys::enabled), true);
        defaults.setString(QLatin1String(FrontierModelStore::Keys::provider), "custom");
        // A loopback address, so a request sent through this provider would stay on the machine.
        defaults.setString(QLatin1String(FrontierModelStore::Keys::customBaseURL), "http://127.0.0.1:9/v1");
        FrontierModelStore::setApiKey("k");
        // Guards the premise of the remote cases: if these settings did not activate the provider,
        // the local limits would apply and an age of 56 s would prove nothing. A failed ASSERT
        // returns from this helper only; the calling test carries on with the failure recorded.
        ASSERT_TRUE(FrontierModelStore::isActive());
    }
    // The remote provider above, or none: the local model's limits hold.
    void useProvider(bool remote)
    {
        if (remote)
            useRemoteProvider();
        else
            FrontierModelStore::setApiKey(QString());
    }

    // A foreground run that started `ageSeconds` ago, with its task row.
    std::shared_ptr<CancelToken> busyFor(qint64 ageSeconds)
    {
        // Shared with the caller on purpose: a watchdog may make the foreground part drop its
        // token, and the test must still be able to ask whether that token was cancelled first.
        auto token = std::make_shared<CancelToken>();
        RunPartsSeed(engine.runs()).foreground().markBusy(token, clockScope.clock().now().addSecs(-ageSeconds));
        RunPartsSeed(engine.runs()).foreground().openTaskRow(QUuid::createUuid());
        // The tests compare this flag after the watchdog has run, so it has to be on beforehand;
        // otherwise a cleared run and an untouched one would look alike.
        engine.runStatusLine().setRunning(true);
        return token;
    }

    // Builds a job without registering it; the test hands it over with setJobs. Both ages are
    // seconds before the clock's current time. A startedAgo of nullopt leaves startedAt unset,
    // which is how a job that never recorded a start is represented.
    AgentJob backgroundJob(JobStatus status, int maxSteps, std::optional<qint64> startedAgo, qint64 createdAgo)
    {
        AgentJob job;
        job.id = QUuid::createUuid();
        job.title = QStringLiteral("worker");
        job.status = status;
        job.isBackground = true;
        job.maxSteps = maxSteps;
        job.createdAt = clockScope.clock().now().addSecs(-createdAgo);
        if (startedAgo)
            job.startedAt = clockScope.clock().now().addSecs(-*startedAgo);
        return job;
    }

    // Reads the status from the engine's live job list, not from the test's own AgentJob, which
    // stays as it was built.
    JobStatus statusOf(const QUuid& id) const
    {
        for (const AgentJob& job : engine.live().jobs()) {
            if (job.id == id)
                return job.status;
        }
        // ADD_FAILURE is used because the fatal gtest macros cannot be used in a function that
        // returns a value. The queued status returned below is only a filler: the test has already
        // failed, even where queued is what it expected.
        ADD_FAILURE() << "no such job";
        return JobStatus::queued;
    }

    // Searches from the newest message backwards and skips other roles, so a seeded user message
    // never counts as an answer. Without an assistant message the result is an empty string, which
    // lets a table row expect silence with QString().
    QString lastAssistantText() const
    {
        for (auto it = engine.live().messages().crbegin(); it != engine.live().messages().crend(); ++it) {
            if (it->role == ChatMessageRole::assistant)
                return it->text;
        }
        return QString();
    }

    static ChatMessage chat(ChatMessageRole role, const QString& text) { return chatTestMessage(role, text); }

    std::unique_ptr<ChatSessionStore> store;
};

TEST_F(RunControllerWatchdogsTest, StuckForegroundRunIsClearedOnlyPastTheStepTimeOutPlusTenSeconds)
{
    struct Case {
        bool remote;
        qint64 age;
        bool cleared;
    };
    // 45 s remote step -> 55 s; the local default hour -> 3610 s. Equal is not past.
    const Case cases[] = {{true, 55, false}, {true, 56, true}, {false, 56, false}, {false, 3610, false},
                          {false, 3611, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.remote ? "remote " : "local ") << c.age);
        useProvider(c.remote);
        const auto token = busyFor(c.age);
        // Read before the watchdog runs, to compare with afterwards. Dereferencing is fine here
        // because busyFor has just opened a task row.
        const QUuid row = *RunPartsSeed(engine.runs()).foreground().taskID();
        engine.runStatusLine().post(StatusSource::run, QStringLiteral("busy"));
        // All rows share one engine, so the log line of a row that cleared its run would still be
        // there for a later row that expects none.
        engine.activity().clearLog();

        RunPartsSeed(engine.runs()).watchdogs().clearStuckForegroundRunIfNeeded();

        EXPECT_EQ(token->isCancelled(), c.cleared);
        EXPECT_EQ(RunPartsSeed(engine.runs()).foreground().busy(), !c.cleared);
        EXPECT_EQ(RunPartsSeed(engine.runs()).foreground().startedAt().has_value(), !c.cleared);
        EXPECT_EQ(RunPartsSeed(engine.runs()).foreground().token() == nullptr, c.cleared);
        // The task row stays for the run's own clean-up.
        EXPECT_EQ(RunPartsSeed(engine.runs()).foreground().taskID(), row);
        EXPECT_EQ(engine.live().isRunning(), !c.cleared);
        EXPECT_EQ(engine.live().terminalLog().contains(
                      QStringLiteral("⏱ Clearing stuck foreground run (model timeout) — chat send unlocked")),
                  c.cleared);
        if (!c.cleared) {
            EXPECT_EQ(engine.live().statusLine(), QStringLiteral("busy"));
        }
    }
}

TEST_F(RunControllerWatchdogsTest, BusyRunWithoutAStartTimeIsNeverReleasedClearedOrTimedOut)
{
    const auto token = busyFor(0);
    // Marks the run busy again with the same token but no start time, so the token the test holds
    // is still the one a watchdog would cancel.
    RunPartsSeed(engine.runs()).foreground().markBusy(RunPartsSeed(engine.runs()).foreground().token(), std::nullopt);
    // 48 hours is 172,800 s, beyond both the 3610 s stuck limit and the 86,400 s local foreground
    // limit. Only the missing start time can therefore keep the run alive.
    clockScope.clock().advance(std::chrono::hours(48));

    RunPartsSeed(engine.runs()).watchdogs().releaseStaleAgentRunIfNeeded();
    RunPartsSeed(engine.runs()).watchdogs().clearStuckForegroundRunIfNeeded();
    RunPartsSeed(engine.runs()).watchdogs().failStuckBackgroundJobs();

    EXPECT_FALSE(token->isCancelled());
    EXPECT_TRUE(RunPartsSeed(engine.runs()).foreground().busy());
    EXPECT_TRUE(engine.live().isRunning());
}

TEST_F(RunControllerWatchdogsTest, StaleReleaseUnderTheRemoteProviderFiresPastFiftyFiveSeconds)
{
    useRemoteProvider();
    const auto healthy = busyFor(55);
    RunPartsSeed(engine.runs()).watchdogs().releaseStaleAgentRunIfNeeded();
    EXPECT_FALSE(healthy->isCancelled());

    // Replaces the 55 s run with one a second older and a token of its own, so the two outcomes
    // cannot be confused.
    const auto stale = busyFor(56);
    // A background job keeps the running flag after the release.
    RunPartsSeed(engine.runs()).background().setJobs({backgroundJob(JobStatus::queued, 3, std::nullopt, 1)});
    RunPartsSeed(engine.runs()).watchdogs().releaseStaleAgentRunIfNeeded();
    EXPECT_TRUE(stale->isCancelled());
    EXPECT_FALSE(RunPartsSeed(engine.runs()).foreground().busy());
    // Unlike clearStuckForegroundRunIfNeeded, which leaves the task row in place, the stale
    // release removes it as well.
    EXPECT_FALSE(RunPartsSeed(engine.runs()).foreground().taskID());
    EXPECT_TRUE(engine.live().isRunning());
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("Ready — press ↩ to send (prior run timed out)"));
    EXPECT_TRUE(engine.live().terminalLog().contains(QStringLiteral("⏱ Clearing stale foreground run (>55s) — chat unlocked")));
}

TEST_F(RunControllerWatchdogsTest, ForegroundTimeOutStopsEverythingAndNamesItsMinutes)
{
    struct Case {
        bool remote;
        qint64 age;
        bool fires;
        const char* minutes;
        const char* hint;
    };
    // The minutes are the limit divided by 60: 600 s gives 10 and 86,400 s gives 1440. The log is
    // not cleared between rows, but this order keeps the check exact: each limit's silent row
    // comes before its firing row, and the 10-minute line cannot match the 1440-minute text.
    const Case cases[] = {
        {true, 600, false, "10", ""},
        {true, 601, true, "10", "Model is slow — press Stop, then retry or check Settings → Models."},
        {false, 86'400, false, "1440", ""},
        {false, 86'401, true, "1440",
         "Local build hit the time limit — press Stop and retry, or raise duzive.local.stepTimeoutSec."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.remote ? "remote " : "local ") << c.age);
        useProvider(c.remote);
        engine.chatRows().setMessages({});
        const auto token = busyFor(c.age);
        // Queued and one second old, so it is not overdue itself. If it ends up cancelled, that
        // came from stopping the foreground run; an overdue worker would be marked failed instead.
        const AgentJob other = backgroundJob(JobStatus::queued, 3, std::nullopt, 1);
        RunPartsSeed(engine.runs()).background().setJobs({other});

        RunPartsSeed(engine.runs()).watchdogs().failStuckBackgroundJobs();

        EXPECT_EQ(token->isCancelled(), c.fires);
        EXPECT_EQ(RunPartsSeed(engine.runs()).foreground().busy(), !c.fires);
        // Through Stop: every other job goes with it.
        EXPECT_EQ(statusOf(other.id), c.fires ? JobStatus::cancelled : JobStatus::queued);
        const QString m = QString::fromUtf8(c.minutes);
        EXPECT_EQ(engine.live().terminalLog().contains(QStringLiteral("⏱ Foreground task timed out after ") + m
                                                       + QStringLiteral(" min — stopping")),
                  c.fires);
        if (c.fires)
            EXPECT_EQ(lastAssistantText(), QStringLiteral("⏱ Task timed out after ") + m + QStringLiteral(" minutes. ")
                                               + QString::fromUtf8(c.hint) + QStringLiteral(" If Ollama on ")
                                               + AIClient::lanHostAddress()
                                               + QStringLiteral(" is stuck: sudo systemctl restart ollama"));
        else
            EXPECT_TRUE(engine.live().messages().isEmpty());
    }
}

TEST_F(RunControllerWatchdogsTest, PlanningStallStopsOnlyATemplateRequestStuckAtTheStartPastThreeMinutes)
{
    const QString templatePrompt = QStringLiteral("make a tone gen");
    // Both prompts are checked against the router first, because the table relies on how it
    // classifies them. If the classification changed, the test should stop here and not report a
    // misleading watchdog failure.
    ASSERT_TRUE(LocalIntentRouter::prefersTemplateFirstScaffold(templatePrompt));
    const QString otherPrompt = QStringLiteral("explain the build log");
    ASSERT_FALSE(LocalIntentRouter::prefersTemplateFirstScaffold(otherPrompt));

    struct Case {
        const char* name;
        QString prompt;
        qint64 age;
        double fraction;
        QString phase;
        bool hyper;
        bool fires;
    };
    // One row fires on the ordinary path and the others each vary a condition. A progress of 0.1
    // still counts as the start while 0.11 does not, and "PLANNING workers" shows that the phase
    // matches regardless of case and with more text after it. In hyper mode the phase no longer
    // matters, so "Building" fires too. The local foreground limit is 86,400 s, so at 181 s only
    // the planning stall can stop the run.
    const QList<Case> cases{
        {"at the limit", templatePrompt, 180, 0.05, "Planning", false, false},
        {"past the limit", templatePrompt, 181, 0.1, "PLANNING workers", false, true},
        {"bar moved on", templatePrompt, 181, 0.11, "Planning", false, false},
        {"other phase", templatePrompt, 181, 0.05, "Building", false, false},
        {"hyper mode at any phase", templatePrompt, 181, 0.05, "Building", true, true},
        {"no template request", otherPrompt, 181, 0.05, "Planning", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.chatRows().setMessages({});
        engine.chatPanel().rememberUserPrompt(c.prompt);
        const auto token = busyFor(c.age);
        JobProgressSnapshot progress;
        progress.fraction = c.fraction;
        progress.phase = c.phase;
        progress.modelName = QStringLiteral("qwen-coder");
        progress.hyperModeActive = c.hyper;
        engine.progress().setJobProgress(progress);

        RunPartsSeed(engine.runs()).watchdogs().failStuckBackgroundJobs();

        EXPECT_EQ(token->isCancelled(), c.fires);
        if (!c.fires) {
            EXPECT_TRUE(RunPartsSeed(engine.runs()).foreground().busy());
            // A run that is left alone must also keep its progress display; the "Stalled" phase
            // belongs only to a stop.
            EXPECT_EQ(engine.live().jobProgress().phase, c.phase);
            continue;
        }
        EXPECT_FALSE(RunPartsSeed(engine.runs()).foreground().busy());
        EXPECT_TRUE(engine.live().terminalLog().contains(
            QStringLiteral("⏱ Stalled 3 min at planning — template scaffold should run; stopping Ruvev Odiz wait")));
        EXPECT_TRUE(lastAssistantText().startsWith(
            QStringLiteral("⏱ **Stuck at planning for 3+ minutes** — stopped waiting on GPU queue.\n\n")));
        // The bar says so, with the model it held before the stop emptied it.
        EXPECT_EQ(engine.live().jobProgress().fraction, 1.0);
        EXPECT_EQ(engine.live().jobProgress().phase, QStringLiteral("Stalled"));
        EXPECT_EQ(engine.live().jobProgress().detail, QStringLiteral("Retry — template scaffold path"));
        EXPECT_EQ(engine.live().jobProgress().modelName, QStringLiteral("qwen-coder"));
    }
}

TEST_F(RunControllerWatchdogsTest, WorkerLimitIsStepsTimesStepTimeOutWithinSixtyAndFourHundredTwenty)
{
    struct Case {
        int maxSteps;
        double stepTimeout;
        double limit;
    };
    // Worked through: 1 x 45 = 45 is raised to 60, 12 x 45 = 540 is cut to 420, and 5 x 45 = 225
    // lies between the bounds and stays. Zero steps still get 60 s, so such a worker is not
    // overdue at once, and a single step of an hour is held to 420 s.
    for (const Case c : {Case{1, 45, 60}, Case{12, 45, 420}, Case{5, 45, 225}, Case{0, 45, 60}, Case{1, 3600, 420}})
        EXPECT_EQ(RunLimits::backgroundWorkerLimitSeconds(c.maxSteps, c.stepTimeout), c.limit)
            << c.maxSteps << " x " << c.stepTimeout;
}

TEST_F(RunControllerWatchdogsTest, StuckWorkersAreFailedOnceAndOnlyRunningBackgroundJobs)
{
    useRemoteProvider(); // 45-s steps
    // With 45 s steps, one step allows 60 s and twelve allow 420 s. The jobs at their limit were
    // created much earlier, 500 s and 900 s ago, so they survive only if the age is counted from
    // the start time whenever there is one.
    const AgentJob oneStepAtLimit = backgroundJob(JobStatus::running, 1, 60, 500);
    const AgentJob oneStepPast = backgroundJob(JobStatus::running, 1, 61, 61);
    const AgentJob twelveStepsAtCap = backgroundJob(JobStatus::running, 12, 420, 900);
    const AgentJob twelveStepsPast = backgroundJob(JobStatus::running, 12, 421, 421);
    // Without a start time the age counts from creation.
    const AgentJob neverStartedYoung = backgroundJob(JobStatus::running, 1, std::nullopt, 59);
    const AgentJob neverStartedOld = backgroundJob(JobStatus::running, 1, std::nullopt, 61);
    const AgentJob queuedOld = backgroundJob(JobStatus::queued, 1, std::nullopt, 5000);
    AgentJob foregroundOld = backgroundJob(JobStatus::running, 1, 5000, 5000);
    // Differs from an overdue worker only in this flag, which shows that age and running status
    // alone are not enough to fail a job.
    foregroundOld.isBackground = false;
    RunPartsSeed(engine.runs()).background().setJobs({oneStepAtLimit, oneStepPast, twelveStepsAtCap, twelveStepsPast, neverStartedYoung, neverStartedOld,
                           queuedOld, foregroundOld});

    RunPartsSeed(engine.runs()).watchdogs().failStuckBackgroundJobs();

    EXPECT_EQ(statusOf(oneStepAtLimit.id), JobStatus::running);
    EXPECT_EQ(statusOf(oneStepPast.id), JobStatus::failed);
    EXPECT_EQ(statusOf(twelveStepsAtCap.id), JobStatus::running);
    EXPECT_EQ(statusOf(twelveStepsPast.id), JobStatus::failed);
    EXPECT_EQ(statusOf(neverStartedYoung.id), JobStatus::running);
    EXPECT_EQ(statusOf(neverStartedOld.id), JobStatus::failed);
    EXPECT_EQ(statusOf(queuedOld.id), JobStatus::queued);
    EXPECT_EQ(statusOf(foregroundOld.id), JobStatus::running);
    for (const AgentJob& job : engine.live().jobs()) {
        if (job.status == JobStatus::failed) {
            EXPECT_EQ(job.result,
                      QStringLiteral("Worker timed out — Ollama may be stuck. Retry after: sudo systemctl restart ollama"));
        }
    }
    // Three jobs are overdue: oneStepPast, twelveStepsPast and neverStartedOld. Each adds one
    // line.
    EXPECT_EQ(engine.live().hyperMissionLog().count(QStringLiteral("⏱ Worker timed out — slot freed")), 3);

    // A second pass finds nothing new.
    RunPartsSeed(engine.runs()).watchdogs().failStuckBackgroundJobs();
    // The clock has not moved, so no further job has become overdue, and the three failed ones are
    // no longer running. A count above 3 would mean a finished job was timed out again.
    EXPECT_EQ(engine.live().hyperMissionLog().count(QStringLiteral("⏱ Worker timed out — slot freed")), 3);
}

TEST_F(RunControllerWatchdogsTest, InvalidLockBecomesHomeAndIsAnnouncedOnlyWhenAskedForAFolderThatHoldsNoProject)
{
    const QString valid = makeChatTestProject(QStringLiteral("Orbit"));
    // The three paths cover the possible states of a lock: a real project, an existing folder
    // without one, and a path that is never created.
    const QString notAProject = PathText::join(DuziveInstallLayout::projectsRoot(), QStringLiteral("Notes"));
    QDir().mkpath(notAProject);
    const QString missing = PathText::join(DuziveInstallLayout::projectsRoot(), QStringLiteral("Gone"));
    const QString warning = QStringLiteral("⚠️ **Notes** isn't a valid project yet (no `.xcodeproj` found).\n\n"
                                           "Say **create Notes** to scaffold it, or pick another project from "
                                           "Repositories.");
    struct Case {
        const char* name;
        QString lock;
        bool announce;
        bool staysLocked;
        QString message;
    };
    const QList<Case> cases{
        {"valid project", valid, true, true, QString()},
        {"missing folder, announced", missing, true, false, QString()},
        {"no project, silent", notAProject, false, false, QString()},
        {"no project, announced", notAProject, true, false, warning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting the conversation for each row removes an earlier warning. The user message
        // stays out of the result, since lastAssistantText looks at assistant messages only.
        engine.chatRows().setMessages({chat(ChatMessageRole::user, QStringLiteral("add a settings screen"))});
        LiveStateSeed(engine.live()).setActiveChatProjectPath(c.lock);

        RunPartsSeed(engine.runs()).watchdogs().recoverInvalidActiveProjectIfNeeded(c.announce);

        EXPECT_EQ(engine.live().activeChatProjectPath().has_value(), c.staysLocked);
        if (c.staysLocked) {
            // The lock is read back in the store's normalized form, so the raw path from the table
            // has to be normalized before comparing.
            EXPECT_EQ(engine.live().activeChatProjectPath(), ChatSessionStore::normalizedProject(c.lock));
        }
        EXPECT_EQ(lastAssistantText(), c.message);
    }
}

TEST_F(RunControllerWatchdogsTest, LeftoverBackgroundWorkSurvivesOnlyAResearchFirstCalculatorBuild)
{
    const QString calculator = QStringLiteral("create an army of workers loan calculator app");
    // Confirms that the router really sees this prompt as a research-first build; otherwise the
    // surviving rows would test the wrong branch. The first and last rows both use a queued job,
    // so the prompt alone decides between survival and cancellation.
    ASSERT_TRUE(LocalIntentRouter::prefersResearchFirstAIBuild(calculator.toLower()));
    struct Case {
        const char* name;
        QString prompt;
        JobStatus status;
        bool survives;
    };
    const QList<Case> cases{
        {"calculator, queued work", calculator, JobStatus::queued, true},
        {"calculator, running work", calculator, JobStatus::running, true},
        {"other prompt", QStringLiteral("fix the login screen"), JobStatus::queued, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AgentJob job = backgroundJob(c.status, 3, std::nullopt, 1);
        const auto token = std::make_shared<CancelToken>();
        // Filed under the job's id, so the test can see that cancelling the job also reaches the
        // token its worker would watch, not just the status shown in the list.
        RunPartsSeed(engine.runs()).background().keepToken(job.id, token);
        RunPartsSeed(engine.runs()).background().setJobs({job});

        RunPartsSeed(engine.runs()).watchdogs().cancelStaleBackgroundJobsForNewPrompt(c.prompt);

        EXPECT_EQ(token->isCancelled(), !c.survives);
        EXPECT_EQ(statusOf(job.id), c.survives ? c.status : JobStatus::cancelled);
        // Has to stay below the checks: cancelling the tokens any earlier would make a surviving
        // job look cancelled.
        RunPartsSeed(engine.runs()).background().cancelTokens();
    }
}

TEST_F(RunControllerWatchdogsTest, CasualSessionCleanUpStopsWorkOnlyWhenSomethingRuns)
{
    const QUuid session = QUuid::createUuid();
    store->setIndex({ChatSessionRecord{session, QString(), QStringLiteral("hi"), {}, {}}});
    // Must be the id of the record stored above, since the watchdog judges the current session by
    // that record's title.
    LiveStateSeed(engine.live()).setCurrentSessionID(session);
    // The session's title alone makes it casual, whatever was typed last.
    engine.chatRows().setMessages({chat(ChatMessageRole::user, QStringLiteral("Build a weather app with charts"))});
    // A marker text: if it is still there after the call, nothing was stopped, and once it has
    // changed, the clean-up has acted.
    engine.runStatusLine().post(StatusSource::run, QStringLiteral("idle"));

    RunPartsSeed(engine.runs()).watchdogs().clearStaleAgentWorkIfCasualSession();
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("idle"));

    // A queued job is enough to count as work; nothing has to be running yet.
    const AgentJob queued = backgroundJob(JobStatus::queued, 3, std::nullopt, 1);
    RunPartsSeed(engine.runs()).background().setJobs({queued});
    RunPartsSeed(engine.runs()).watchdogs().clearStaleAgentWorkIfCasualSession();
    EXPECT_EQ(statusOf(queued.id), JobStatus::cancelled);
    EXPECT_NE(engine.live().statusLine(), QStringLiteral("idle"));

    // A working session keeps its work.
    store->setIndex({ChatSessionRecord{session, QString(), QStringLiteral("Weather app"), {}, {}}});
    const AgentJob again = backgroundJob(JobStatus::queued, 3, std::nullopt, 1);
    RunPartsSeed(engine.runs()).background().setJobs({again});
    RunPartsSeed(engine.runs()).watchdogs().clearStaleAgentWorkIfCasualSession();
    EXPECT_EQ(statusOf(again.id), JobStatus::queued);
}

} // namespace
