#include "engine/EngineFixture.h"

#include "platform/Clock.h"
#include "platform/Text.h"
#include "models/RecordJson.h"
#include "services/account/DuziveServerProfile.h"
#include "services/account/DuziveServerStore.h"
#include "services/chat/ChatSessionStore.h"
#include "services/cloud/WorkspaceSyncClient.h"
#include "support/FakeHttpServer.h"
#include "support/RunPartsSeed.h"
#include "services/jobs/AgentTaskManager.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>

using namespace std::chrono_literals;

namespace {

class RunControllerThinkingTest : public EngineFixture {
protected:
    QString project;
    ChatSessionStore store;

    void SetUp() override
    {
        engine.sessions().setSessionStore(&store);
        project = QDir(home.home()).filePath(QStringLiteral("DUZIVE/Projects/Notes"));
        QDir().mkpath(project);
        engine.runStatusLine().setRunning(true);
    }

    QStringList thoughts(AgentThoughtPhase phase) const
    {
        QStringList texts;
        for (const AgentThoughtEntry& entry : engine.live().thoughtLog()) {
            if (entry.phase == phase)
                texts.append(entry.text);
        }
        return texts;
    }

    QList<LiveActivityFeedEntry> heartbeatRows() const
    {
        QList<LiveActivityFeedEntry> rows;
        for (const LiveActivityFeedEntry& row : engine.live().liveActivityFeed()) {
            if (row.kind == LiveActivityFeedKind::heartbeat)
                rows.append(row);
        }
        return rows;
    }

    // The request's own investigation row (situation thoughts are investigation rows too).
    const AgentTraceEvent* investigationRow() const
    {
        for (const AgentTraceEvent& event : engine.live().traceEvents()) {
            if (event.kind == AgentTraceEventKind::investigation && event.title.startsWith("Investigating: "))
                return &event;
        }
        return nullptr;
    }

    AgentTaskManager::ManagedTask otherRow(DerozuTaskRunStatus status) const
    {
        AgentTaskManager::ManagedTask row;
        row.id = QUuid::createUuid();
        row.title = QStringLiteral("other");
        row.status = status;
        return row;
    }
};

TEST_F(RunControllerThinkingTest, BeginPutsTheForegroundRowFirstAndKeeps48)
{
    QList<AgentTaskManager::ManagedTask> rows;
    for (int i = 0; i < 48; ++i)
        rows.append(otherRow(DerozuTaskRunStatus::done));
    const QUuid oldest = rows.last().id;
    engine.taskManager().setTasks(rows);
    ChatMessage asked;
    asked.id = QUuid::createUuid();
    asked.role = ChatMessageRole::user;
    asked.text = QStringLiteral("what is a closure?");
    engine.chatRows().setMessages({asked});

    RunPartsSeed(engine.runs()).thinking().beginThinking(QStringLiteral("  what is a closure?\n"), {}, project);

    const QList<AgentTaskManager::ManagedTask>& tasks = engine.taskManager().tasks();
    ASSERT_EQ(tasks.size(), 48);
    EXPECT_FALSE(engine.taskManager().task(oldest));
    const AgentTaskManager::ManagedTask& row = tasks.first();
    ASSERT_TRUE(RunPartsSeed(engine.runs()).foreground().taskID());
    EXPECT_EQ(row.id, *RunPartsSeed(engine.runs()).foreground().taskID());
    EXPECT_EQ(row.jobID, row.id);
    EXPECT_EQ(row.messageID, asked.id);
    EXPECT_EQ(row.status, DerozuTaskRunStatus::running);
    EXPECT_TRUE(row.isForeground);
    EXPECT_EQ(row.prompt, QStringLiteral("what is a closure?"));
    EXPECT_EQ(row.projectRoot, project);
    EXPECT_EQ(row.modelName, QStringLiteral("Dirodovo 2.5 Zuvo"));
    EXPECT_FALSE(row.profileID.isNull());
    EXPECT_EQ(row.title, engine.live().liveTaskTitle());
    ASSERT_FALSE(engine.live().workingTasks().isEmpty());
    EXPECT_EQ(engine.live().workingTasks().first().id, row.id);
}

TEST_F(RunControllerThinkingTest, BeginAnnouncesTheApproachOnEveryLiveSurface)
{
    engine.trace().emitInvestigation(QStringLiteral("left over from the last request"));
    const QString question = QStringLiteral("what is a closure? ") + QStringLiteral("x").repeated(181);

    RunPartsSeed(engine.runs()).thinking().beginThinking(question, {}, project);

    EXPECT_EQ(workspaceActions.terminalShown, 1);
    EXPECT_EQ(engine.live().thinkingStartedAt(), Clock::shared().now());
    ASSERT_GE(engine.live().liveActivityFeed().size(), 2);
    EXPECT_EQ(engine.live().liveActivityFeed().at(0).kind, LiveActivityFeedKind::controller);
    EXPECT_EQ(engine.live().liveActivityFeed().at(0).title, QStringLiteral("Controller Agent"));
    EXPECT_EQ(engine.live().liveActivityFeed().at(0).detail, QStringLiteral("Decomposing task into DAG workers…"));
    EXPECT_EQ(engine.live().liveActivityFeed().at(1).title, engine.live().liveTaskTitle());

    EXPECT_EQ(thoughts(AgentThoughtPhase::situation), QStringList{QStringLiteral("User situation: ") + question});
    EXPECT_EQ(thoughts(AgentThoughtPhase::route),
              QStringList{QStringLiteral("Classified intent as question — planning approach before tools run")});
    const AgentTraceEvent* investigation = investigationRow();
    ASSERT_TRUE(investigation);
    EXPECT_EQ(investigation->title, QStringLiteral("Investigating: ") + Text::prefix(question, 80));
    EXPECT_EQ(engine.live().plannedNextStep(), QStringLiteral("Answer instantly — no tools unless user asks for an action"));
    ASSERT_FALSE(engine.live().thinkingLines().isEmpty());
    EXPECT_EQ(engine.live().thinkingLines().last().text, QStringLiteral("Classified as question — planning approach"));
    EXPECT_EQ(engine.live().thinkingLines().last().kind, AgentThinkingLineKind::thought);
    // The timeline starts over: nothing of the last request is left.
    for (const AgentTraceEvent& event : engine.live().traceEvents())
        EXPECT_NE(event.title, QStringLiteral("left over from the last request"));
}

TEST_F(RunControllerThinkingTest, AttachmentsWithoutTextBecomeAScreenshotTask)
{
    const QList<ChatAttachment> attachments{{QUuid::createUuid(), QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))},
                                            {QUuid::createUuid(), QUrl::fromLocalFile(QStringLiteral("/tmp/b.png"))}};
    RunPartsSeed(engine.runs()).thinking().beginThinking(QString(), attachments, project);

    EXPECT_EQ(thoughts(AgentThoughtPhase::situation),
              QStringList{QStringLiteral(
                  "User attached 2 file(s) with no text — inferring task from screenshots and paths.")});
    EXPECT_TRUE(engine.live().messages().last().text.startsWith(QStringLiteral("📎 Photo-only task")));
    ASSERT_TRUE(investigationRow());
    EXPECT_EQ(investigationRow()->title, QStringLiteral("Investigating: attached files"));
    ASSERT_TRUE(RunPartsSeed(engine.runs()).foreground().activeParsedJob());
    EXPECT_EQ(RunPartsSeed(engine.runs()).foreground().activeParsedJob()->rawPrompt, QStringLiteral("fix attached screenshots"));
}

TEST_F(RunControllerThinkingTest, ARequestWithAnEndActionPostsTheBrainPlan)
{
    RunPartsSeed(engine.runs()).thinking().beginThinking(QStringLiteral("fix the crash when saving and open the app when done"), {}, project);
    ASSERT_FALSE(RunPartsSeed(engine.runs()).foreground().activeParsedJob()->onComplete.isEmpty());

    const QStringList situation = thoughts(AgentThoughtPhase::situation);
    ASSERT_EQ(situation.size(), 1);
    EXPECT_TRUE(situation.first().startsWith(QStringLiteral("SITUATION: User wants ")));
    const QStringList understanding = thoughts(AgentThoughtPhase::understanding);
    ASSERT_FALSE(understanding.isEmpty());
    EXPECT_TRUE(understanding.last().startsWith(QStringLiteral("UNDERSTANDING:\nPrimary: ")));
    EXPECT_TRUE(understanding.last().contains(QStringLiteral("When finished: launch app when done")));

    const QStringList steps = RunPartsSeed(engine.runs()).foreground().activeParsedJob()->planSteps();
    QList<AgentThoughtEntry> plan;
    for (const AgentThoughtEntry& entry : engine.live().thoughtLog()) {
        if (entry.phase == AgentThoughtPhase::plan)
            plan.append(entry);
    }
    ASSERT_EQ(plan.size(), steps.size() + 1);
    EXPECT_EQ(plan.first().text, QStringLiteral("PLAN (%1 steps):").arg(steps.size()));
    EXPECT_EQ(plan.at(1).text, QStringLiteral("1. ") + steps.first());
    EXPECT_EQ(plan.last().stepIndex, steps.size());
    EXPECT_EQ(plan.last().stepTotal, steps.size());
    bool planLine = false;
    for (const AgentThinkingLine& line : engine.live().thinkingLines())
        planLine = planLine || (line.kind == AgentThinkingLineKind::planning && line.text.startsWith("Plan: "));
    EXPECT_TRUE(planLine);
}

TEST_F(RunControllerThinkingTest, HeartbeatSpeaksOnlyAfterTwoSecondsOfQuiet)
{
    RunPartsSeed(engine.runs()).thinking().beginThinking(QStringLiteral("what is a closure?"), {}, project);

    clockScope.clock().advance(2500ms);
    engine.activity().touchLiveActivity(QStringLiteral("Reading main.swift"));
    clockScope.clock().advance(500ms); // first beat: 0.5 s after the last report
    EXPECT_TRUE(heartbeatRows().isEmpty());
    EXPECT_EQ(engine.live().compactLiveStatus(), QStringLiteral("Reading main.swift"));

    clockScope.clock().advance(3s);
    ASSERT_EQ(heartbeatRows().size(), 1);
    EXPECT_EQ(heartbeatRows().first().title, QStringLiteral("Exploring project files…"));
    EXPECT_EQ(engine.live().compactLiveStatus(), QStringLiteral("Exploring project files…"));

    // The next beats rotate the phrase in the same row.
    clockScope.clock().advance(3s);
    ASSERT_EQ(heartbeatRows().size(), 1);
    EXPECT_EQ(heartbeatRows().first().title, QStringLiteral("Coordinating next step…"));
    clockScope.clock().advance(6s);
    EXPECT_EQ(heartbeatRows().first().title, QStringLiteral("Planning next moves…"));

    engine.runStatusLine().setRunning(false);
    clockScope.clock().advance(9s);
    EXPECT_EQ(heartbeatRows().first().title, QStringLiteral("Planning next moves…"));
}

TEST_F(RunControllerThinkingTest, HeartbeatPrefersTheProgressPhaseThenTheJobsAction)
{
    RunPartsSeed(engine.runs()).thinking().beginThinking(QStringLiteral("build the app"), {}, project);
    ASSERT_EQ(RunPartsSeed(engine.runs()).foreground().activeParsedJob()->primaryAction, ParsedUserJob::PrimaryAction::build);
    const QString building =
        QStringLiteral("Building ") + RunPartsSeed(engine.runs()).foreground().activeParsedJob()->workerProjectTitle() + QStringLiteral(" in Xcode");

    const struct {
        const char* phase;
        QString expected;
    } cases[] = {
        {"Testing", QStringLiteral("Running tests in Xcode")},
        // A finished or failed phase says nothing of the work left: the job's action does.
        {"Complete", building},
        {"Failed", building},
        {"", building},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        JobProgressSnapshot progress = engine.live().jobProgress();
        progress.phase = QString::fromUtf8(c.phase);
        engine.progress().setJobProgress(progress);
        clockScope.clock().advance(3s);
        ASSERT_EQ(heartbeatRows().size(), 1);
        EXPECT_EQ(heartbeatRows().first().title, c.expected);
        EXPECT_EQ(heartbeatRows().first().detail, RunPartsSeed(engine.runs()).foreground().activeParsedJob()->workerProjectTitle());
    }
}

TEST_F(RunControllerThinkingTest, FinishWordsTheClosingThought)
{
    const struct {
        const char* name;
        std::optional<QString> result;
        bool failed;
        bool stopped;
        QString thought;
        QString status;
        DerozuTaskRunStatus row;
    } cases[] = {
        {"long answer", QStringLiteral("😀").repeated(3000), false, false,
         QStringLiteral("Final answer (posted to chat):\n") + QStringLiteral("😀").repeated(2500),
         QStringLiteral("Complete"), DerozuTaskRunStatus::done},
        {"no answer", std::nullopt, false, false, QStringLiteral("Task finished — ready for next prompt"),
         QStringLiteral("Complete"), DerozuTaskRunStatus::done},
        {"failed", QString(), true, false,
         QStringLiteral("One step did not finish — you can retry or try another model. Details are in chat."),
         QStringLiteral("Incomplete — see chat"), DerozuTaskRunStatus::failed},
        // A run the user stopped did not finish, and its row stays stopped.
        {"stopped", std::nullopt, false, true, QStringLiteral("Stopped — ready for next prompt"),
         QStringLiteral("Stopped"), DerozuTaskRunStatus::cancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunPartsSeed(engine.runs()).thinking().beginThinking(QStringLiteral("what is a closure?"), {}, project);
        const QUuid row = *RunPartsSeed(engine.runs()).foreground().taskID();
        RunPartsSeed(engine.runs()).thinking().finishThinking(c.result, c.failed, c.stopped);
        EXPECT_EQ(thoughts(AgentThoughtPhase::done).last(), c.thought);
        EXPECT_EQ(engine.live().compactLiveStatus(), c.status);
        EXPECT_EQ(engine.live().thinkingLines().last().text, c.stopped ? QStringLiteral("Stopped") : QStringLiteral("Done"));
        EXPECT_EQ(engine.taskManager().task(row)->status, c.row);
        EXPECT_FALSE(RunPartsSeed(engine.runs()).foreground().taskID());
    }
}

TEST_F(RunControllerThinkingTest, LastFinishingRunStopsTheClockAndTheHeartbeat)
{
    RunPartsSeed(engine.runs()).thinking().beginThinking(QStringLiteral("what is a closure?"), {}, project);
    AgentTaskManager::ManagedTask other = otherRow(DerozuTaskRunStatus::running);
    QList<AgentTaskManager::ManagedTask> rows = engine.taskManager().tasks();
    rows.append(other);
    engine.taskManager().setTasks(rows);

    clockScope.clock().advance(2s);
    RunPartsSeed(engine.runs()).thinking().finishThinking(QStringLiteral("done"), false);
    // Another task still runs: its clock and strip stay.
    EXPECT_TRUE(engine.live().thinkingStartedAt());
    clockScope.clock().advance(1s);
    EXPECT_EQ(engine.live().thoughtHeaderSeconds(), 3);
    ASSERT_EQ(engine.live().workingTasks().size(), 1);
    EXPECT_EQ(engine.live().workingTasks().first().id, other.id);
    const qsizetype feedRows = engine.live().liveActivityFeed().size();
    clockScope.clock().advance(6s);
    EXPECT_TRUE(heartbeatRows().isEmpty()); // the request's own heartbeat ended with it
    EXPECT_EQ(engine.live().liveActivityFeed().size(), feedRows);

    RunPartsSeed(engine.runs()).thinking().beginThinking(QStringLiteral("what is a closure?"), {}, project);
    engine.taskManager().markDone(other.id, false);
    RunPartsSeed(engine.runs()).thinking().finishThinking(QStringLiteral("done"), false);
    EXPECT_FALSE(engine.live().thinkingStartedAt());
    EXPECT_TRUE(engine.live().workingTasks().isEmpty());
    const qint64 seconds = engine.live().thoughtHeaderSeconds();
    clockScope.clock().advance(3s);
    EXPECT_EQ(engine.live().thoughtHeaderSeconds(), seconds);
}

TEST_F(RunControllerThinkingTest, ARequestFromStartToFinishLeavesItsChatSavedAndPushed)
{
    // The workspace copy goes to a fake cloud; every other base is a closed local port.
    FakeHttpServer cloud;
    DuziveServerStore::apiBaseOverrideSetting.set(cloud.baseUrl());
    DuziveServerBases::lanServer.set(QStringLiteral("http://127.0.0.1:9"));
    DuziveServerBases::cloud.set(QStringLiteral("http://127.0.0.1:9"));
    const QString key = QStringLiteral("sk-ant-api03-abcdefghijklmnopqrstuvwxyz0123456789");

    // The request entry: a session, the user's message, the panel, the model's reply.
    engine.sessions().ensureChatSession(project);
    ASSERT_TRUE(engine.live().currentSessionID());
    const QUuid session = *engine.live().currentSessionID();
    ChatMessage asked;
    asked.id = QUuid::createUuid();
    asked.role = ChatMessageRole::user;
    asked.text = QStringLiteral("what is a closure? my key is ") + key;
    asked.date = Clock::shared().now();
    engine.chatRows().setMessages(engine.live().messages() + QList<ChatMessage>{asked});
    RunPartsSeed(engine.runs()).thinking().beginThinking(asked.text, {}, project);
    engine.reasoningStream().appendModelReasoningDelta(QStringLiteral("thinking about closures"));
    ChatMessage answer;
    answer.id = QUuid::createUuid();
    answer.role = ChatMessageRole::assistant;
    answer.text = QStringLiteral("A closure captures the variables around it.");
    answer.date = Clock::shared().now();
    engine.chatRows().setMessages(engine.live().messages() + QList<ChatMessage>{answer});
    RunPartsSeed(engine.runs()).thinking().finishThinking(answer.text, false);

    ChatSessionStore::flush();
    QFile file(store.baseDir() + QLatin1Char('/') + RecordJson::uuidText(session) + QStringLiteral(".json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString saved = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(saved.contains(QStringLiteral("what is a closure?")));
    EXPECT_TRUE(saved.contains(answer.text));
    EXPECT_FALSE(saved.contains(key));
    EXPECT_FALSE(saved.contains(QStringLiteral("thinking about closures"))); // no streaming placeholder
    ASSERT_FALSE(store.index().isEmpty());
    EXPECT_EQ(store.index().first().id, session);
    EXPECT_EQ(ChatSessionStore::lastActiveSessionSetting.value(), RecordJson::uuidText(session));
    EXPECT_GE(hostServices.pushes, 1);

    ASSERT_TRUE(cloud.waitForRequests(1));
    const FakeHttpServer::RecordedRequest push = cloud.requests().first();
    EXPECT_EQ(push.method, QStringLiteral("POST"));
    const QJsonObject body = QJsonDocument::fromJson(push.body).object();
    EXPECT_EQ(body.value(QStringLiteral("session_id")).toString(), RecordJson::uuidText(session));
    EXPECT_EQ(body.value(QStringLiteral("project_path")).toString(), WorkspaceSyncClient::projectKey(project));
    EXPECT_FALSE(push.body.contains(key.toUtf8()));
}

} // namespace
