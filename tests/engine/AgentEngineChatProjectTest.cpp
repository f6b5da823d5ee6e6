/*
 * Covers how the engine guards a chat's runs and its project: when a foreground run counts as
 * stale, what a stop cancels and keeps, what status a resumed chat shows, and which folder the
 * chat is locked to. State is planted through seeds and setters, a watchdog, stop or session call
 * is made, and the live state and cancel tokens are then read. Run ages are set against the test
 * clock, so no test waits for them. The project registry is shared, so the fixture empties it
 * before and after.
 */
#include "EngineFixture.h"

#include "ChatSessionTestSupport.h"

#include "platform/CancelToken.h"
#include "platform/PathText.h"
#include "services/chat/ChatSessionStore.h"
#include "services/engine/loop/RunLimits.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/projects/ProjectRegistry.h"

#include "support/RunPartsSeed.h"

#include <QDir>
#include <memory>

namespace {

class AgentEngineChatProjectTest : public EngineFixture {
protected:
    // The registry is emptied before the session store is built, so the store starts without
    // projects of an earlier test. The engine gets a plain pointer; the fixture keeps the store.
    AgentEngineChatProjectTest()
    {
        DuziveInstallLayout::resetForTesting();
        ProjectRegistry::shared().setProjects({});
        store = std::make_unique<ChatSessionStore>();
        engine.sessions().setSessionStore(store.get());
    }
    ~AgentEngineChatProjectTest() override
    {
        ProjectRegistry::shared().setProjects({});
        DuziveInstallLayout::resetForTesting();
    }

    static QString makeProject(const QString& name) { return makeChatTestProject(name); }
    static ChatMessage chat(ChatMessageRole role, const QString& text) { return chatTestMessage(role, text); }

    static AgentJob job(JobStatus status)
    {
        AgentJob j;
        j.id = QUuid::createUuid();
        j.status = status;
        return j;
    }

    // A foreground run that started `ageSeconds` ago.
    std::shared_ptr<CancelToken> busyFor(qint64 ageSeconds)
    {
        auto token = std::make_shared<CancelToken>();
        // The start lies in the past of the test clock, which ages the run without moving time.
        // The running flag is set beside the busy mark because a release has to clear both, and
        // the returned token lets a test see the cancellation.
        RunPartsSeed(engine.runs()).foreground().markBusy(token, clockScope.clock().now().addSecs(-ageSeconds));
        engine.runStatusLine().setRunning(true);
        return token;
    }

    std::unique_ptr<ChatSessionStore> store;
};

TEST_F(AgentEngineChatProjectTest, StaleLimitFollowsTheStepTimeOut)
{
    struct Case {
        double stepTimeout;
        double limit;
    };
    // The limit is the step time-out plus 10 seconds, but not below 45: 45 gives 55, 20 would give
    // 30 and is raised to 45, and 35 lands exactly on 45.
    for (const Case c : {Case{45, 55}, Case{3600, 3610}, Case{20, 45}, Case{35, 45}})
        EXPECT_EQ(RunLimits::staleRunLimitSeconds(c.stepTimeout), c.limit) << c.stepTimeout;
}

TEST_F(AgentEngineChatProjectTest, HealthyLocalRunIsNotReleasedEarly)
{
    // Local models at the default hour-long step: a minute-old run is healthy.
    struct Case {
        qint64 age;
        bool released;
    };
    // With a step of 3600 seconds the limit is 3610, and the run must be older than that: 3610
    // stays, 3611 goes. An age of 56 would already be over the limit of a 45 second step.
    for (const Case c : {Case{56, false}, Case{3610, false}, Case{3611, true}}) {
        SCOPED_TRACE(c.age);
        const auto token = busyFor(c.age);
        engine.runStatusLine().post(StatusSource::run, QStringLiteral("busy"));
        RunPartsSeed(engine.runs()).watchdogs().releaseStaleAgentRunIfNeeded();
        EXPECT_EQ(token->isCancelled(), c.released);
        EXPECT_EQ(RunPartsSeed(engine.runs()).foreground().busy(), !c.released);
        EXPECT_EQ(engine.live().isRunning(), !c.released);
        EXPECT_EQ(engine.live().statusLine(), c.released ? QStringLiteral("Ready — press ↩ to send (prior run timed out)")
                                                  : QStringLiteral("busy"));
    }
    EXPECT_TRUE(engine.live().terminalLog().contains(QStringLiteral("⏱ Clearing stale foreground run (>3610s) — chat unlocked")));
}

TEST_F(AgentEngineChatProjectTest, ReleaseClearsARunningFlagAndAHalfBarThatNoWorkBacks)
{
    // The flag is set with no run and no job behind it. Nothing timed out here, so the status line
    // comes without the note about a prior run.
    engine.runStatusLine().setRunning(true);
    engine.progress().apply(0.5, QStringLiteral("Building"), QString());
    RunPartsSeed(engine.runs()).watchdogs().releaseStaleAgentRunIfNeeded();
    EXPECT_FALSE(engine.live().isRunning());
    EXPECT_EQ(engine.live().jobProgress().fraction, 0.0);
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("Ready — press ↩ to send"));

    // A finished bar stays; a queued job keeps the running flag.
    engine.progress().apply(1.0, QStringLiteral("Complete"), QString());
    // A job that is queued but not started already counts as work behind the flag.
    RunPartsSeed(engine.runs()).background().setJobs({job(JobStatus::queued)});
    engine.runStatusLine().setRunning(true);
    RunPartsSeed(engine.runs()).watchdogs().releaseStaleAgentRunIfNeeded();
    EXPECT_TRUE(engine.live().isRunning());
    EXPECT_EQ(engine.live().jobProgress().fraction, 1.0);
}

TEST_F(AgentEngineChatProjectTest, StopCancelsLiveWorkOnlyAndLeavesTheChat)
{
    const auto foreground = busyFor(5);
    const auto background = std::make_shared<CancelToken>();
    // The token is kept under an id that matches none of the jobs, so stop has to cancel the kept
    // tokens themselves and not by way of the job list.
    RunPartsSeed(engine.runs()).background().keepToken(QUuid::createUuid(), background);
    // Running and queued become cancelled, done and failed keep their result, and the order of the
    // list stays.
    RunPartsSeed(engine.runs()).background().setJobs({job(JobStatus::done), job(JobStatus::running), job(JobStatus::queued), job(JobStatus::failed)});
    engine.chatRows().setMessages({chat(ChatMessageRole::user, QStringLiteral("build it"))});
    engine.chatPanel().keepQueuedPrompt(QStringLiteral("next"));
    engine.activity().pushThinking(QStringLiteral("Planning"), AgentThinkingLineKind::planning);

    engine.stop();

    EXPECT_TRUE(foreground->isCancelled());
    EXPECT_TRUE(background->isCancelled());
    EXPECT_TRUE(RunPartsSeed(engine.runs()).background().tokens().isEmpty());
    QList<JobStatus> statuses;
    for (const AgentJob& j : engine.live().jobs())
        statuses.append(j.status);
    EXPECT_EQ(statuses, (QList<JobStatus>{JobStatus::done, JobStatus::cancelled, JobStatus::cancelled,
                                          JobStatus::failed}));
    EXPECT_FALSE(engine.live().isRunning());
    EXPECT_FALSE(RunPartsSeed(engine.runs()).foreground().busy());
    EXPECT_TRUE(engine.live().thinkingLines().isEmpty());
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("Stopped — press ↩ to send"));
    ASSERT_FALSE(engine.live().liveActivityFeed().isEmpty());
    EXPECT_EQ(engine.live().liveActivityFeed().last().title, QStringLiteral("⏹ Stopped by user"));
    // The message and the prompt waiting to be sent belong to the user and survive the stop.
    EXPECT_EQ(engine.live().messages().size(), 1);
    EXPECT_EQ(engine.live().queuedPrompt(), QStringLiteral("next"));
}

TEST_F(AgentEngineChatProjectTest, ResumeStatusTellsWorkFromSmallTalk)
{
    const ChatSessionRecord record{QUuid::createUuid(), QString(), QStringLiteral("Build a timer app"), {}, {}};
    struct Case {
        const char* name;
        QList<ChatMessage> messages;
        QString title;
        QString status;
    };
    // These two act as markers: where a case expects resumed, the loop builds the text from the
    // case's own title.
    const QString resumed = QStringLiteral("Resumed: Build a timer app");
    const QString ready = QStringLiteral("Ready — press ↩ to send");
    // A greeting as title, or an unanswered greeting as the sole message, counts as small talk and
    // gives Ready, as does an empty chat. With a real title, one reply from the assistant is
    // enough for Resumed, even without a user message.
    const QList<Case> cases{
        {"empty chat", {}, record.title, ready},
        {"real request", {chat(ChatMessageRole::user, "Build a timer app")}, record.title, resumed},
        {"small-talk title", {chat(ChatMessageRole::user, "Build a timer app")}, "hi", ready},
        {"greeting answered", {chat(ChatMessageRole::user, "hi"), chat(ChatMessageRole::assistant, "Hello!")},
         record.title, resumed},
        {"greeting unanswered", {chat(ChatMessageRole::user, "hi")}, record.title, ready},
        {"no user message", {chat(ChatMessageRole::assistant, "Saved")}, record.title, resumed},
    };
    for (const Case& c : cases) {
        engine.chatRows().setMessages(c.messages);
        ChatSessionRecord titled = record;
        titled.title = c.title;
        EXPECT_EQ(engine.sessions().sessionResumeStatus(titled), c.status == resumed ? QStringLiteral("Resumed: ") + c.title : c.status)
            << c.name;
    }
}

TEST_F(AgentEngineChatProjectTest, LockAndContextBlockFollowTheProjectFolder)
{
    EXPECT_EQ(engine.sessions().projectLock().activeChatProjectName(), QStringLiteral("Home"));
    EXPECT_FALSE(engine.sessions().projectLock().chatProjectRoot());
    EXPECT_EQ(engine.sessions().projectLock().chatProjectContextBlock(),
              QStringLiteral("ACTIVE CHAT PROJECT: Home (no folder locked).\n"
                             "Before editing files or running builds, confirm which project folder the user means."));

    const QString project = makeProject(QStringLiteral("Orbit"));
    // The lock stores the normalized path, so the checks compare with that form and not with the
    // path passed in.
    const QString key = ChatSessionStore::normalizedProject(project);
    engine.sessions().projectLock().syncActiveProjectPath(project);
    EXPECT_EQ(engine.live().activeChatProjectPath(), key);
    EXPECT_EQ(engine.sessions().lastSessionProjectPath(), key);
    EXPECT_EQ(engine.sessions().projectLock().activeChatProjectName(), QStringLiteral("Orbit"));
    EXPECT_EQ(engine.sessions().projectLock().chatProjectRoot(), key);
    const QString block = engine.sessions().projectLock().chatProjectContextBlock();
    EXPECT_TRUE(block.contains(QStringLiteral("- Project name: Orbit\n- Full path: ") + key
                               + QStringLiteral("\n- Folder on disk: yes\n")));

    // The folder is deleted while the chat stays locked to it, so the block must look at the disk
    // when it is built rather than remember the yes from before.
    QDir(project).removeRecursively();
    EXPECT_TRUE(engine.sessions().projectLock().chatProjectContextBlock().contains(QStringLiteral("- Folder on disk: MISSING — tell the user")));

    // A folder outside the workspace unlocks the chat.
    engine.sessions().projectLock().syncActiveProjectPath(home.path(QStringLiteral("elsewhere")));
    // The remembered session path is emptied along with the active one.
    EXPECT_FALSE(engine.live().activeChatProjectPath());
    EXPECT_FALSE(engine.sessions().lastSessionProjectPath());
}

TEST_F(AgentEngineChatProjectTest, SmallTalkChatStopsLeftoverWorkOnly)
{
    // At 5 seconds the run is far below the stale limit, so its age cannot be what ends it; what
    // changes between the two calls is the chat's message.
    const auto run = busyFor(5);
    engine.chatRows().setMessages({chat(ChatMessageRole::user, QStringLiteral("Build a weather app with charts"))});
    RunPartsSeed(engine.runs()).watchdogs().clearStaleAgentWorkIfCasualSession();
    EXPECT_FALSE(run->isCancelled());

    engine.chatRows().setMessages({chat(ChatMessageRole::user, QStringLiteral("hi"))});
    RunPartsSeed(engine.runs()).watchdogs().clearStaleAgentWorkIfCasualSession();
    EXPECT_TRUE(run->isCancelled());
    EXPECT_FALSE(engine.live().isRunning());
}

} // namespace
