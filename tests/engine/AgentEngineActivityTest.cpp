#include "EngineFixture.h"

#include "platform/Text.h"
#include "services/jobs/AgentTaskManager.h"

#include <QSignalSpy>
#include <functional>

namespace {

using AgentEngineActivityTest = EngineFixture;

ChatMessage userRow(const QString& text)
{
    ChatMessage message;
    message.id = QUuid::createUuid();
    message.role = ChatMessageRole::user;
    message.text = text;
    return message;
}

struct BoundCase {
    const char* name;
    int appends;
    std::function<void(AgentEngine&, int)> append;
    std::function<qsizetype(const AgentEngine&)> count;
    qsizetype expected;
    // The text of the oldest entry left, when the list keeps texts.
    std::function<QString(const AgentEngine&)> oldest;
    const char* expectedOldest;
};

TEST_F(AgentEngineActivityTest, EveryListStopsAtItsBound)
{
    const auto n = [](int i) { return QStringLiteral("😀 %1").arg(i); };
    const BoundCase cases[] = {
        {"thought log keeps 600", 601,
         [n](AgentEngine& e, int i) { e.appendThought(n(i), AgentThoughtPhase::step); },
         [](const AgentEngine& e) { return e.thoughtLog().size(); }, 600,
         [](const AgentEngine& e) { return e.thoughtLog().first().text; }, "😀 1"},
        {"thinking lines keep 24", 25,
         [n](AgentEngine& e, int i) { e.pushThinking(n(i), AgentThinkingLineKind::thought); },
         [](const AgentEngine& e) { return e.thinkingLines().size(); }, 24,
         [](const AgentEngine& e) { return e.thinkingLines().first().text; }, "😀 1"},
        {"trace keeps 200", 201,
         [n](AgentEngine& e, int i) { e.emitTrace(AgentTraceEvent{QUuid::createUuid(), {}, n(i)}); },
         [](const AgentEngine& e) { return e.traceEvents().size(); }, 200,
         [](const AgentEngine& e) { return e.traceEvents().first().title; }, "😀 1"},
        {"feed keeps 600", 601,
         [n](AgentEngine& e, int i) { e.appendLiveFeed(LiveActivityFeedKind::status, n(i), QString()); },
         [](const AgentEngine& e) { return e.liveActivityFeed().size(); }, 600,
         [](const AgentEngine& e) { return e.liveActivityFeed().first().title; }, "😀 1"},
        {"activities keep the newest 40", 41,
         [n](AgentEngine& e, int i) { e.logActivity(QStringLiteral("gear"), n(i)); },
         [](const AgentEngine& e) { return e.activities().size(); }, 40,
         [](const AgentEngine& e) { return e.activities().last().title; }, "😀 1"},
        {"hyper log at 200 stays", 200, [n](AgentEngine& e, int i) { e.appendHyperLog(n(i)); },
         [](const AgentEngine& e) { return e.hyperMissionLog().size(); }, 200,
         [](const AgentEngine& e) { return e.hyperMissionLog().first(); }, "😀 0"},
        {"hyper log past 200 keeps 120", 201, [n](AgentEngine& e, int i) { e.appendHyperLog(n(i)); },
         [](const AgentEngine& e) { return e.hyperMissionLog().size(); }, 120,
         [](const AgentEngine& e) { return e.hyperMissionLog().first(); }, "😀 81"},
        {"chat at 200 stays", 200, [n](AgentEngine& e, int i) { e.appendChatProgress(n(i)); },
         [](const AgentEngine& e) { return e.messages().size(); }, 200,
         [](const AgentEngine& e) { return e.messages().first().text; }, "😀 0"},
        {"chat past 200 keeps 180", 201, [n](AgentEngine& e, int i) { e.appendChatProgress(n(i)); },
         [](const AgentEngine& e) { return e.messages().size(); }, 180,
         [](const AgentEngine& e) { return e.messages().first().text; }, "😀 21"},
        // Lines of 999 emoji and a line feed: 1,000 characters but 1,999 UTF-16 units.
        {"log of exactly 250,000 characters stays whole", 250,
         [](AgentEngine& e, int) { e.appendLog(QStringLiteral("😀").repeated(999)); },
         [](const AgentEngine& e) { return Text::length(e.terminalLog()); }, 250'000, nullptr, nullptr},
        {"log of 250,001 characters keeps the last 120,000", 251,
         [](AgentEngine& e, int i) { e.appendLog(i < 250 ? QStringLiteral("😀").repeated(999) : QString()); },
         [](const AgentEngine& e) { return Text::length(e.terminalLog()); }, 120'000, nullptr, nullptr},
    };
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        AgentEngine fresh;
        for (int i = 0; i < c.appends; ++i)
            c.append(fresh, i);
        EXPECT_EQ(c.count(fresh), c.expected);
        if (c.oldest)
            EXPECT_EQ(c.oldest(fresh), QString::fromUtf8(c.expectedOldest));
    }
}

TEST_F(AgentEngineActivityTest, LogCapCutsWholeCharactersAndKeepsCountingAfterwards)
{
    for (int i = 0; i < 251; ++i)
        engine.appendLog(i < 250 ? emoji(999) : QString());
    const QString log = engine.terminalLog();
    EXPECT_TRUE(log.endsWith(QStringLiteral("\n\n")));
    EXPECT_TRUE(log.startsWith(QStringLiteral("😀"))) << "no half of a character at the cut";
    // The running count went back to the kept length: 130 more lines of 1,000 reach the
    // cap again only with the 131st.
    for (int i = 0; i < 130; ++i)
        engine.appendLog(emoji(999));
    EXPECT_EQ(Text::length(engine.terminalLog()), 250'000);
    engine.appendLog(QString());
    EXPECT_EQ(Text::length(engine.terminalLog()), 120'000);

    engine.clearLog();
    engine.appendLog(QString());
    EXPECT_EQ(engine.terminalLog(), QStringLiteral("\n"));
}

TEST_F(AgentEngineActivityTest, ChatTrimDropsOnlyProgressRows)
{
    QList<ChatMessage> rows;
    for (int i = 0; i < 150; ++i)
        rows.append(userRow(QStringLiteral("user %1").arg(i)));
    engine.setMessages(rows);
    for (int i = 0; i < 51; ++i)
        engine.appendChatProgress(QStringLiteral("progress %1").arg(i));
    const QList<ChatMessage> messages = engine.messages();
    ASSERT_EQ(messages.size(), 180);
    EXPECT_EQ(std::count_if(messages.cbegin(), messages.cend(),
                            [](const ChatMessage& m) { return m.role == ChatMessageRole::user; }),
              150);
    EXPECT_EQ(messages[150].text, QStringLiteral("progress 21"));
}

TEST_F(AgentEngineActivityTest, ThoughtMirrorsByPhase)
{
    engine.appendThought(QStringLiteral("   \n "), AgentThoughtPhase::plan);
    EXPECT_TRUE(engine.thoughtLog().isEmpty());
    EXPECT_TRUE(engine.liveActivityFeed().isEmpty());

    const QString plan = emoji(300);
    engine.appendThought(QStringLiteral("  ") + plan + QStringLiteral("\n"), AgentThoughtPhase::plan, 2, 12);
    ASSERT_EQ(engine.thoughtLog().size(), 1);
    EXPECT_EQ(engine.thoughtLog().first().text, plan);
    EXPECT_EQ(engine.thoughtLog().first().stepIndex, 2);
    ASSERT_EQ(engine.traceEvents().size(), 1);
    ASSERT_EQ(engine.liveActivityFeed().size(), 1);
    const LiveActivityFeedEntry& row = engine.liveActivityFeed().first();
    EXPECT_EQ(row.kind, LiveActivityFeedKind::controller);
    EXPECT_EQ(row.title, QStringLiteral("[Plan] ") + emoji(100));
    EXPECT_EQ(row.detail, plan);
    ASSERT_EQ(engine.messages().size(), 1);
    EXPECT_EQ(engine.messages().first().text, emoji(220));
    EXPECT_EQ(engine.messages().first().role, ChatMessageRole::jobProgress);

    engine.appendThought(QStringLiteral("ran a tool"), AgentThoughtPhase::tool);
    engine.appendThought(QStringLiteral("routing"), AgentThoughtPhase::route);
    EXPECT_EQ(engine.traceEvents().size(), 2) << "a tool thought leaves no trace event";
    EXPECT_EQ(engine.liveActivityFeed()[1].kind, LiveActivityFeedKind::tool);
    EXPECT_EQ(engine.liveActivityFeed()[2].title, QStringLiteral("[Routing] routing"));
    EXPECT_EQ(engine.messages().size(), 1);
}

TEST_F(AgentEngineActivityTest, SecretsNeverReachTheLiveSurfaces)
{
    const QString secret = QStringLiteral("login with password: hunter2");
    engine.appendThought(secret, AgentThoughtPhase::plan);
    engine.appendLog(secret);
    engine.pushThinking(secret, AgentThinkingLineKind::action);
    engine.logActivity(QStringLiteral("key"), secret, secret);
    engine.appendHyperLog(secret, true);
    engine.appendModelReasoningDelta(secret);
    const auto leaks = [](const QString& text) { return text.contains(QStringLiteral("hunter2")); };
    EXPECT_FALSE(leaks(engine.terminalLog()));
    EXPECT_FALSE(leaks(engine.compactLiveStatus()));
    for (const AgentThoughtEntry& entry : engine.thoughtLog())
        EXPECT_FALSE(leaks(entry.text));
    for (const AgentTraceEvent& event : engine.traceEvents())
        EXPECT_FALSE(leaks(event.title) || leaks(event.detail.value_or(QString())));
    for (const LiveActivityFeedEntry& row : engine.liveActivityFeed())
        EXPECT_FALSE(leaks(row.title) || leaks(row.detail));
    for (const ChatMessage& message : engine.messages())
        EXPECT_FALSE(leaks(message.text));
    for (const AgentThinkingLine& line : engine.thinkingLines())
        EXPECT_FALSE(leaks(line.text));
    for (const QString& line : engine.hyperMissionLog())
        EXPECT_FALSE(leaks(line));
}

TEST_F(AgentEngineActivityTest, TracePushesToTheCloudOnlyWhileRunning)
{
    engine.emitTrace(AgentTraceEvent{QUuid::createUuid(), {}, QStringLiteral("idle")});
    EXPECT_EQ(hostServices.pushes, 0);
    engine.setIsRunning(true);
    engine.emitTrace(AgentTraceEvent{QUuid::createUuid(), {}, QStringLiteral("busy")});
    EXPECT_EQ(hostServices.pushes, 1);
}

TEST_F(AgentEngineActivityTest, HeartbeatRewritesOneRowUntilItIsGone)
{
    engine.appendLiveFeed(LiveActivityFeedKind::status, QStringLiteral("before"), QString());
    engine.appendLiveFeed(LiveActivityFeedKind::heartbeat, QStringLiteral("beat 1"), QString());
    engine.appendLiveFeed(LiveActivityFeedKind::status, QStringLiteral("between"), QString());
    engine.appendLiveFeed(LiveActivityFeedKind::heartbeat, QStringLiteral("beat 2"), QString(), 0.5);
    ASSERT_EQ(engine.liveActivityFeed().size(), 3);
    EXPECT_EQ(engine.liveActivityFeed()[1].title, QStringLiteral("beat 2"));
    EXPECT_EQ(engine.liveActivityFeed()[1].progress, 0.5);

    engine.clearLog();
    engine.appendLiveFeed(LiveActivityFeedKind::heartbeat, QStringLiteral("beat 3"), QString());
    EXPECT_EQ(engine.liveActivityFeed().size(), 1);

    // Trimmed away: the next heartbeat makes a new row at the end.
    for (int i = 0; i < 600; ++i)
        engine.appendLiveFeed(LiveActivityFeedKind::status, QStringLiteral("filler"), QString());
    engine.appendLiveFeed(LiveActivityFeedKind::heartbeat, QStringLiteral("beat 4"), QString());
    EXPECT_EQ(engine.liveActivityFeed().last().title, QStringLiteral("beat 4"));
    EXPECT_EQ(engine.liveActivityFeed().size(), 600);
}

TEST_F(AgentEngineActivityTest, ActivityTitleChoosesFeedKind)
{
    const std::pair<const char*, LiveActivityFeedKind> cases[] = {
        {"Build failed", LiveActivityFeedKind::failure},
        {"Task completed", LiveActivityFeedKind::success},
        {"Finished", LiveActivityFeedKind::success},
        {"FAILED to complete", LiveActivityFeedKind::failure},
        {"Reading files", LiveActivityFeedKind::status},
    };
    for (const auto& [title, kind] : cases) {
        SCOPED_TRACE(title);
        engine.logActivity(QStringLiteral("gear"), QString::fromUtf8(title));
        EXPECT_EQ(engine.liveActivityFeed().last().kind, kind);
        EXPECT_EQ(engine.liveActivityFeed().last().detail, QString());
    }
    EXPECT_EQ(engine.activities().first().title, QStringLiteral("Reading files"));
}

TEST_F(AgentEngineActivityTest, LiveUpdatesReachTheCurrentTaskRow)
{
    // No task row: only the engine's own fields change.
    engine.pushThinking(QStringLiteral("Planning the edit"), AgentThinkingLineKind::planning);
    EXPECT_EQ(engine.compactLiveStatus(), QStringLiteral("Planning the edit"));
    engine.touchLiveActivity(QStringLiteral("   "), QStringLiteral("ignored"));
    EXPECT_EQ(engine.liveTaskTitle(), QString());

    const QUuid foreground = QUuid::createUuid();
    const QUuid concurrent = QUuid::createUuid();
    AgentTaskManager::ManagedTask row{foreground, QStringLiteral("fg"), DerozuTaskRunStatus::running};
    AgentTaskManager::ManagedTask other{concurrent, QStringLiteral("cc"), DerozuTaskRunStatus::queued};
    engine.taskManager().setTasks({row, other});
    engine.runState().foregroundTaskID = foreground;

    engine.touchLiveActivity(QStringLiteral(" Reading main.swift "), QStringLiteral("MyApp"));
    EXPECT_EQ(engine.compactLiveStatus(), QStringLiteral("Reading main.swift"));
    EXPECT_EQ(engine.liveTaskTitle(), QStringLiteral("MyApp"));
    EXPECT_TRUE(engine.state().lastLiveActivityAt.has_value());
    EXPECT_EQ(engine.taskManager().task(foreground)->subStatus, QStringLiteral("Reading main.swift"));
    EXPECT_EQ(engine.taskManager().task(foreground)->title, QStringLiteral("MyApp"));
    ASSERT_EQ(engine.workingTasks().size(), 2);
    EXPECT_EQ(engine.workingTasks().first().subStatus, QStringLiteral("Reading main.swift"));

    // A concurrent task's pipeline takes the live updates while it runs.
    engine.runState().concurrentTaskContext = concurrent;
    engine.pushThinking(QStringLiteral("a thought"), AgentThinkingLineKind::thought);
    EXPECT_EQ(engine.taskManager().task(concurrent)->thinkingLines.size(), 1);
    EXPECT_TRUE(engine.taskManager().task(foreground)->thinkingLines.isEmpty());
}

TEST_F(AgentEngineActivityTest, StatusLineFollowsRunAndJobs)
{
    const auto job = [](JobStatus status, bool background) {
        AgentJob j;
        j.id = QUuid::createUuid();
        j.status = status;
        j.isBackground = background;
        return j;
    };
    struct Case {
        const char* name;
        bool busy;
        bool running;
        QList<AgentJob> jobs;
        const char* status;
    };
    const Case cases[] = {
        {"idle", false, false, {}, "Done — press ↩ to send next task"},
        {"still running keeps the line", false, true, {}, "unchanged"},
        {"queued only", false, false, {job(JobStatus::queued, false), job(JobStatus::queued, true)},
         "2 job(s) queued"},
        {"background", false, false, {job(JobStatus::running, true), job(JobStatus::queued, false)},
         "1 background job(s) running — ↩ to send more"},
        {"busy", true, true, {job(JobStatus::queued, false)}, "Working… (queue next task with ↩ in multitask mode)"},
        {"busy with background", true, true, {job(JobStatus::running, true), job(JobStatus::running, true)},
         "Working + 2 background job(s) — new tasks OK in multitask"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgentEngine fresh;
        fresh.setStatusLine(QStringLiteral("unchanged"));
        fresh.runState().foregroundBusy = c.busy;
        fresh.setIsRunning(c.running);
        fresh.setJobs(c.jobs);
        fresh.updateStatusLine();
        EXPECT_EQ(fresh.statusLine(), QString::fromUtf8(c.status));
    }
}

TEST_F(AgentEngineActivityTest, PulseStepsBelowItsUpperBound)
{
    QList<double> applied;
    QObject::connect(&engine, &AgentEngine::jobProgressChanged,
                     [&] { applied.append(engine.jobProgress().fraction); });
    engine.startProgressPulse(0.14, 0.22, QStringLiteral("Planning"), QString());
    for (int i = 0; i < 6; ++i)
        clockScope.clock().advance(std::chrono::milliseconds(900));
    ASSERT_EQ(applied.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(applied[i], 0.14 + 0.02 * i, 1e-9);
    EXPECT_FALSE(engine.state().progressPulseTask);

    // A new pulse replaces the running one; stop ends it.
    applied.clear();
    engine.startProgressPulse(0.1, 0.5, QStringLiteral("A"), QString());
    engine.startProgressPulse(0.3, 0.5, QStringLiteral("B"), QString());
    clockScope.clock().advance(std::chrono::milliseconds(900));
    engine.stopProgressPulse();
    clockScope.clock().advance(std::chrono::milliseconds(9000));
    ASSERT_EQ(applied.size(), 3);
    EXPECT_NEAR(applied[2], 0.32, 1e-9);
    EXPECT_EQ(engine.jobProgress().phase, QStringLiteral("B"));
}

TEST_F(AgentEngineActivityTest, StreamedTextFillsOnePlaceholderAndThrottlesThoughts)
{
    const auto reasoning = [this] {
        return std::count_if(engine.thoughtLog().cbegin(), engine.thoughtLog().cend(),
                             [](const AgentThoughtEntry& e) { return e.phase == AgentThoughtPhase::reasoning; });
    };
    QSignalSpy scroll(&engine, &AgentEngine::chatScrollTickChanged);
    const QString chunk = emoji(100);
    engine.appendModelReasoningDelta(QString());
    EXPECT_TRUE(engine.messages().isEmpty());
    engine.appendModelReasoningDelta(chunk);
    EXPECT_EQ(reasoning(), 0);
    ASSERT_EQ(engine.messages().size(), 1);
    EXPECT_EQ(engine.messages().first().role, ChatMessageRole::streaming);
    EXPECT_EQ(scroll.count(), 0);
    engine.appendModelReasoningDelta(chunk);
    EXPECT_EQ(reasoning(), 1);
    engine.appendModelReasoningDelta(chunk);
    EXPECT_EQ(reasoning(), 1);
    engine.appendModelReasoningDelta(chunk);
    EXPECT_EQ(reasoning(), 2);
    for (int i = 0; i < 4; ++i)
        engine.appendModelReasoningDelta(chunk);
    ASSERT_EQ(engine.messages().size(), 1);
    EXPECT_EQ(engine.messages().first().text, QStringLiteral("💭 ") + emoji(600));
    EXPECT_EQ(engine.thoughtLog().last().text, emoji(500));
    EXPECT_EQ(scroll.count(), 7);

    engine.finalizeStreamingChat(QStringLiteral("  ") + emoji(130));
    ASSERT_EQ(engine.messages().size(), 1);
    EXPECT_EQ(engine.messages().first().role, ChatMessageRole::jobProgress);
    EXPECT_EQ(engine.messages().first().text, QStringLiteral("✓   ") + emoji(118));
    EXPECT_FALSE(engine.state().streamingChatID);
    EXPECT_TRUE(engine.state().modelReasoningBuffer.isEmpty());

    // A new stream starts a new placeholder and counts from zero again.
    engine.appendModelReasoningDelta(chunk);
    EXPECT_EQ(engine.messages().size(), 2);
    EXPECT_EQ(reasoning(), 4);
}

} // namespace
