#include "ChatPanelEngineFixture.h"

#include "support/FakeModelProviders.h"
#include "support/RunPartsSeed.h"
#include "support/TestClock.h"

#include "services/resources/ResourceThrottleMonitor.h"
#include "services/tools/XcodeProjectNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace std::chrono_literals;

namespace {

// A newcomer's first requests, typed into the chat panel in front of the real engine and
// answered by a scripted model that behaves: it writes the file it was asked for with a
// project-relative path in its first step, and reports once a tool has answered. Time is
// the test's own clock, so a wait on it shows up as a request that never reaches the model.
class ChatPanelFirstRequestsTest : public ChatPanelEngineFixture {
protected:
    void SetUp() override
    {
        ChatPanelEngineFixture::SetUp();
        projects = ToolExecutor::defaultProjectsRoot();
        ASSERT_TRUE(QDir().mkpath(projects));
        model.http().setHandler([](const FakeHttpServer::RecordedRequest& request) { return behavedReply(request); });
        makeController();
    }

    // The first step writes the file; once a tool result stands in the conversation the
    // model reports.
    static FakeHttpServer::Reply behavedReply(const FakeHttpServer::RecordedRequest& request,
                                              const QString& path = QStringLiteral("notes.md"))
    {
        const QJsonArray messages = FakeModelProviders::bodyOf(request).value("messages").toArray();
        for (const QJsonValue& message : messages) {
            if (message.toObject().value("role").toString() == QStringLiteral("assistant"))
                return FakeModelProviders::ollamaChat(QStringLiteral("notes.md holds a short note now."));
        }
        const QJsonObject arguments{{"path", path}, {"content", "# Notes\n\nA short note.\n"}};
        const QJsonObject call{{"function", QJsonObject{{"name", "write_file"}, {"arguments", arguments}}}};
        const QJsonObject reply{{"role", "assistant"}, {"content", ""}, {"tool_calls", QJsonArray{call}}};
        return FakeHttpServer::json(
            QJsonDocument(QJsonObject{{"message", reply}, {"done", true}}).toJson(QJsonDocument::Compact));
    }

    void type(const QString& text)
    {
        controller->setInput(text);
        ASSERT_TRUE(controller->canSend());
        controller->submit();
    }

    bool idle() const
    {
        return !RunPartsSeed(engine->runs()).foreground().busy() && RunPartsSeed(engine->runs()).background().tokens().isEmpty()
            && !engine->live().isRunning();
    }

    QString hello() const { return projects + QStringLiteral("/HelloNotes"); }

    // Creates HelloNotes from the chat, as a newcomer's first request does.
    void createHelloNotes()
    {
        type(QStringLiteral("create a new project called HelloNotes"));
        ASSERT_TRUE(processEventsUntil([this] {
            return engine->live().activeChatProjectPath() == hello() && idle();
        })) << engine->live().activeChatProjectPath().value_or(QStringLiteral("Home")).toStdString();
        ASSERT_TRUE(QFileInfo(hello()).isDir());
        EXPECT_TRUE(model.conversations().isEmpty()); // no model needed to make a project
    }

    // The chat as its roles and texts, for a failure's message.
    std::string transcript() const
    {
        QStringList rows;
        for (const ChatMessage& message : engine->live().messages())
            rows.append(caseName(message.role) + QStringLiteral(": ") + message.text.left(90));
        return rows.join(QLatin1Char('\n')).toStdString();
    }

    QList<ChatMessage> progressRows() const
    {
        QList<ChatMessage> rows;
        for (const ChatMessage& message : engine->live().messages()) {
            if (message.role == ChatMessageRole::jobProgress)
                rows.append(message);
        }
        return rows;
    }

    TestClock::Scope clockScope;
    QString projects;
};

TEST_F(ChatPanelFirstRequestsTest, NewProjectStaysTheChatsProjectAndTakesTheNextFile)
{
    createHelloNotes();
    registry.setAgentMode(AgentMode::fast);

    type(QStringLiteral("write a file notes.md with a short note"));
    ASSERT_TRUE(processEventsUntil([this] { return model.conversations().size() >= 2 && idle(); }));

    // The lock held, the relative path landed in the project, nothing went elsewhere.
    EXPECT_EQ(engine->live().activeChatProjectPath(), hello());
    QFile note(hello() + QStringLiteral("/notes.md"));
    ASSERT_TRUE(note.open(QIODevice::ReadOnly));
    EXPECT_EQ(note.readAll(), QByteArray("# Notes\n\nA short note.\n"));
    EXPECT_FALSE(QFileInfo::exists(projects + QStringLiteral("/Sources")));
    EXPECT_FALSE(QFileInfo::exists(projects + QStringLiteral("/notes.md")));
    // One step writes, one step reports.
    EXPECT_EQ(model.conversations().size(), 2);
    const QString prompt = model.conversations().first().last().value(QStringLiteral("content"));
    EXPECT_TRUE(prompt.contains(hello())) << prompt.toStdString();
}

// Without a project the model is sent nowhere: no prompt names a "Sources" folder in the
// Projects folder, and a model that writes there anyway (as an earlier prompt told it) is
// refused and told to write in a project or make one first.
TEST_F(ChatPanelFirstRequestsTest, ARequestWithoutAProjectWritesIntoNoFolderThatIsNoProject)
{
    registry.setAgentMode(AgentMode::fast);
    const QString sources = projects + QStringLiteral("/Sources");
    model.http().setHandler([sources](const FakeHttpServer::RecordedRequest& request) {
        return behavedReply(request, sources + QStringLiteral("/notes.md"));
    });

    type(QStringLiteral("write a file notes.md with a short note"));
    ASSERT_TRUE(processEventsUntil([this] { return model.conversations().size() >= 2 && idle(); })) << transcript();

    const auto conversations = model.conversations();
    EXPECT_FALSE(QFileInfo::exists(sources)) << transcript();
    EXPECT_FALSE(QFileInfo::exists(projects + QStringLiteral("/notes.md")));
    for (const auto& message : conversations.first())
        EXPECT_FALSE(message.value(QStringLiteral("content")).contains(sources))
            << message.value(QStringLiteral("content")).toStdString();
    bool told = false;
    for (const auto& message : conversations.at(1))
        told = told || message.value(QStringLiteral("content")).contains(QStringLiteral("❌ Not inside a project — ") + sources);
    EXPECT_TRUE(told) << transcript();
    // The run worked in the projects folder, which is no project: the chat stays a Home
    // chat, on disk too, so the next request is not locked to that folder.
    const std::optional<ChatSessionRecord> record = engine->sessions().currentSessionRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->projectPath, QString());
    EXPECT_EQ(engine->live().activeChatProjectPath(), std::nullopt);
    EXPECT_EQ(engine->sessions().projectLock().chatProjectRoot(), std::nullopt);
}

TEST_F(ChatPanelFirstRequestsTest, SixWorkersOfAMaxRunEndByThemselvesWithAFewCallsEach)
{
    createHelloNotes();
    registry.setAgentMode(AgentMode::max);
    StudioPreferences::shared().setWorkerCount(6);

    type(QStringLiteral("write a file notes.md with a short note"));
    ASSERT_TRUE(processEventsUntil([this] { return !model.conversations().isEmpty() && idle(); }, 60s));

    EXPECT_TRUE(QFileInfo(hello() + QStringLiteral("/notes.md")).isFile());
    EXPECT_FALSE(QFileInfo::exists(projects + QStringLiteral("/Sources")));
    // Each worker (or the one loop) writes and reports: a few calls each, never a loop.
    EXPECT_LE(model.conversations().size(), 6 * 3);
    for (const JobStatus status : [this] {
             QList<JobStatus> all;
             for (const AgentJob& job : engine->live().jobs())
                 all.append(job.status);
             return all;
         }())
        EXPECT_NE(status, JobStatus::running);

    // Repeated progress rows are kept once, with their count, in the transcript and in
    // the saved chat.
    QStringList seen;
    for (const ChatMessage& row : progressRows()) {
        EXPECT_FALSE(seen.contains(row.text)) << row.text.toStdString();
        seen.append(row.text);
    }
    EXPECT_LE(progressRows().size(), 40) << transcript();
}

TEST_F(ChatPanelFirstRequestsTest, FirstModelCallOfEveryRunStartsWithoutWaitingOnTheClock)
{
    createHelloNotes();
    registry.setAgentMode(AgentMode::fast);
    // The program's own work while it ran, as the sampler saw it: this process counts
    // nothing, whatever it spent.
    ResourceThrottleMonitor::shared().applyCpuSample(0);

    for (const QString& request : {QStringLiteral("write a file notes.md with a short note"),
                                   QStringLiteral("write a file notes.md with another short note")}) {
        const qsizetype before = model.conversations().size();
        const qint64 sent = clockScope.clock().monotonicMs();
        type(request);
        // The clock never moves here: a wait on it would keep the model from being asked.
        ASSERT_TRUE(processEventsUntil([&] { return model.conversations().size() > before; }))
            << ResourceThrottleMonitor::shared().statusLine().toStdString();
        EXPECT_EQ(clockScope.clock().monotonicMs(), sent);
        ASSERT_TRUE(processEventsUntil([this] { return idle(); }));
    }
    EXPECT_EQ(ResourceThrottleMonitor::shared().inFlightInference(), 0);
}

} // namespace
