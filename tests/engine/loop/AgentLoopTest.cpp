#include "engine/AgentToolFixture.h"

#include "platform/UserDefaults.h"
#include "services/ai/AIEndpoints.h"
#include "services/ai/FrontierModelStore.h"
#include "services/chat/ChatWebSearch.h"
#include "services/engine/loop/ModelFailure.h"
#include "services/engine/loop/PlanFulfillment.h"
#include "support/ClosedModelRoutes.h"
#include "support/FakeModelProviders.h"
#include "support/RunPartsSeed.h"
#include "support/ScriptedModelServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using namespace std::chrono_literals;

namespace {

using Conversation = QList<QMap<QString, QString>>;

// The agent's loop against scripted models; every route other than the scripted server
// leads to a closed loopback port.
class AgentEngineRunLoopTest : public AgentToolFixture {
protected:
    void SetUp() override
    {
        AgentToolFixture::SetUp();
        closeModelRoutes();
    }

    QString runLoop(const QString& prompt, std::optional<QString> projectRoot = std::nullopt,
                    std::optional<QUuid> jobID = std::nullopt)
    {
        engine->chatPanel().rememberUserPrompt(prompt);
        return QCoro::waitFor(engine->agentLoop().runLoop(prompt, projectRoot, AgentMode::fast, model.profile(), jobID));
    }

    // Whether the run ends by throwing an E (a blocking wait would swallow the error).
    template <typename E>
    QCoro::Task<bool> failsWith(QString prompt)
    {
        engine->chatPanel().rememberUserPrompt(prompt);
        try {
            QString answer = co_await engine->agentLoop().runLoop(prompt, std::nullopt, AgentMode::fast, model.profile());
            Q_UNUSED(answer);
        } catch (const E&) {
            co_return true;
        } catch (...) {
        }
        co_return false;
    }

    // A job row of its own with a step cap.
    QUuid addJob(int maxSteps, bool background = false)
    {
        AgentJob job;
        job.id = QUuid::createUuid();
        job.maxSteps = maxSteps;
        job.isBackground = background;
        QList<AgentJob> jobs = engine->live().jobs();
        jobs.append(job);
        RunPartsSeed(engine->runs()).background().setJobs(jobs);
        return job.id;
    }

    const AgentJob& jobRow(const QUuid& id) const
    {
        for (const AgentJob& job : engine->live().jobs()) {
            if (job.id == id)
                return job;
        }
        throw std::runtime_error("no job row");
    }

    static QString callText(const QString& name, const QJsonObject& args)
    {
        return QString::fromUtf8(
            QJsonDocument(QJsonObject{{"name", name}, {"arguments", args}}).toJson(QJsonDocument::Compact));
    }

    static QStringList rolesOf(const Conversation& conversation)
    {
        QStringList roles;
        for (const auto& message : conversation)
            roles.append(message.value("role"));
        return roles;
    }

    static qsizetype countContaining(const Conversation& conversation, const QString& text)
    {
        return std::count_if(conversation.cbegin(), conversation.cend(),
                             [&text](const auto& message) { return message.value("content").contains(text); });
    }

    ScriptedModelServer model;
};

} // namespace

TEST_F(AgentEngineRunLoopTest, ScriptedTaskRunsEveryCallAndGrowsTheConversationByCallAndResult)
{
    const QString folder = projects + "/Demo";
    const QString notes = folder + "/notes.txt";
    // A native call, then two calls written in prose, then the answer.
    model.replyToolCall("write_file", {{"path", notes}, {"content", "remember the milk"}});
    model.replyText("Reading it back.\n" + callText("read_file", {{"path", notes}}) + "\n"
                    + callText("list_directory", {{"path", folder}}) + "\nThat is all.");
    model.replyText("Your notes file is written.");
    const QString prompt = "Context: none\nUser task:\nput my shopping list into notes.txt in Demo";

    const QString answer = runLoop(prompt);

    EXPECT_EQ(answer, "Your notes file is written.");
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "remember the milk");

    const QList<Conversation> sent = model.conversations();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(rolesOf(sent[0]), (QStringList{"system", "user"}));
    EXPECT_EQ(sent[0][1].value("content"), prompt); // the whole prompt, not the task text
    // Each step sees the previous one's conversation plus exactly a call and a result per tool.
    ASSERT_EQ(sent[1].size(), 4);
    ASSERT_EQ(sent[2].size(), 8);
    EXPECT_EQ(sent[1].mid(0, 2), sent[0]);
    EXPECT_EQ(sent[2].mid(0, 4), sent[1]);
    EXPECT_EQ(sent[1][2].value("content").toStdString(),
              R"({"name":"write_file","arguments":{"content":"remember the milk","path":")" + notes.toStdString()
                  + R"("}})");
    EXPECT_EQ(rolesOf(sent[2].mid(2)), (QStringList{"assistant", "user", "assistant", "user", "assistant", "user"}));
    EXPECT_TRUE(sent[2][5].value("content").startsWith("Tool result:\nremember the milk"));
    EXPECT_TRUE(sent[2][6].value("content").startsWith(R"({"name":"list_directory")"));

    EXPECT_EQ(workspaceActions.mutated, QStringList{notes});
    EXPECT_EQ(workspaceActions.canvases.size(), 1);
    EXPECT_EQ(engine->live().workTrace().size(), 3);
    EXPECT_EQ(rowsOf(ChatMessageRole::toolLog).size(), 3);
    const QStringList steps = thoughtsOf(AgentThoughtPhase::step);
    EXPECT_EQ(std::count_if(steps.cbegin(), steps.cend(), [](const QString& t) { return t.startsWith("STEP: "); }), 3);
    EXPECT_TRUE(steps.contains("Step 1/12 — calling model"));
    // The step names the model that answered, once it has.
    EXPECT_TRUE(steps.contains("Step 1/12 — scripted-model answered via " + model.http().baseUrl()))
        << steps.join(" | ").toStdString();
    EXPECT_EQ(RunPartsSeed(engine->runs()).build().stats().filesWritten, 1);
    EXPECT_EQ(RunPartsSeed(engine->runs()).build().stats().filesRead, 1);
    EXPECT_EQ(engine->live().jobProgress().phase, "Complete");
    EXPECT_TRUE(engine->live().connectionLine().startsWith("● "));
}

TEST_F(AgentEngineRunLoopTest, ModelThatNeverStopsEndsAtTheJobsStepCap)
{
    const QUuid job = addJob(3);
    model.alwaysToolCall("list_directory", {{"path", projects}});

    const QString answer = runLoop("keep listing the projects folder", std::nullopt, job);

    EXPECT_EQ(answer, "Reached step limit — ask me to continue.");
    EXPECT_EQ(model.conversations().size(), 3);
    EXPECT_EQ(jobRow(job).step, 3);
    EXPECT_EQ(jobRow(job).maxSteps, 3);
    EXPECT_EQ(jobRow(job).currentTool, "list_directory");
    // With a job id the calls stay out of the chat.
    EXPECT_TRUE(rowsOf(ChatMessageRole::toolLog).isEmpty());
}

TEST_F(AgentEngineRunLoopTest, RepliesWithoutUsableCallsGetCorrectivesThatSpendSteps)
{
    struct Case {
        const char* name;
        QString prompt;
        QString reply;
        QString corrective; // empty: the reply ends the run
        QString answer;
    };
    const Case cases[] = {
        {"a call that cannot be read", "list my projects",
         R"(<tool_call>{"name": "list_directory", "arguments": {"path": </tool_call>)",
         "", "Reached step limit — ask me to continue."},
        {"JSON that names no tool is the answer", "list my projects", R"({"name": 5, "arguments": {"path": "x"}})",
         "", R"({"name": 5, "arguments": {"path": "x"}})"},
        {"planned edit not made", "add a dark mode toggle to the settings screen", "Sure, just flip the switch.",
         "Plan not complete — planned edit_file/write_file was not executed successfully. Call edit_file or write_file "
         "(and build_project if planned) before replying with text only.",
         "Reached step limit — ask me to continue."},
        {"plain answer", "list my projects", "You have none.", "", "You have none."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.http().clearRequests();
        model.alwaysText(c.reply);
        const QUuid job = addJob(2);

        const QString answer = runLoop(c.prompt, std::nullopt, job);

        EXPECT_EQ(answer, c.answer);
        const QList<Conversation> sent = model.conversations();
        if (c.corrective.isEmpty() && c.answer != "Reached step limit — ask me to continue.") {
            EXPECT_EQ(sent.size(), 1);
            continue;
        }
        if (c.corrective.isEmpty()) {
            // Answered with what could not be read, never run.
            ASSERT_EQ(sent.size(), 2);
            EXPECT_TRUE(sent[1][3].value("content").startsWith("None of your tool calls was run:\n- "))
                << sent[1][3].value("content").toStdString();
            continue;
        }
        // The corrective after step 1 used step 2; the one after step 2 met the cap.
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(rolesOf(sent[1]), (QStringList{"system", "user", "assistant", "user"}));
        EXPECT_EQ(sent[1][2].value("content").toStdString(), c.reply.toStdString());
        EXPECT_EQ(sent[1][3].value("content").toStdString(), c.corrective.toStdString());
    }
}

TEST_F(AgentEngineRunLoopTest, CheckTheModelNeverMeetsEndsTheRunFailedAfterThreeCorrections)
{
    // A model that answers in prose however often it is told to edit: the run stops
    // asking long before its step cap and ends failed with the check's reason.
    model.alwaysText("Sure, just flip the switch.");
    const QUuid job = addJob(64, true);
    engine->chatPanel().rememberUserPrompt("add a dark mode toggle to the settings screen");
    QString failure;
    const auto run = [&]() -> QCoro::Task<> {
        try {
            co_await engine->agentLoop().runLoop("add a dark mode toggle to the settings screen", std::nullopt,
                                                 AgentMode::fast, model.profile(), job);
        } catch (const StepFailedError& error) {
            failure = error.description;
        }
    };
    QCoro::waitFor(run());

    EXPECT_EQ(failure, "Plan not complete — planned edit_file/write_file was not executed successfully (still so after "
                       "3 reminders)");
    EXPECT_EQ(model.conversations().size(), 4);
    EXPECT_EQ(countContaining(model.conversations().last(), "Plan not complete — "), 3);
}

TEST(PlanFulfillmentTest, RequestForOneUncompiledFileIsToldApart)
{
    // Such a request is done once its file is written, whatever build the job parser plans.
    const struct {
        const char* task;
        bool oneUncompiledFile;
    } cases[] = {
        {"write a file notes.md with a short note", true},
        {"add a section to `README.md`.", true},
        {"fix the crash in ContentView.swift", false},
        {"copy notes.md into todo.txt", false},
        {"add a dark mode toggle, e.g. in settings", false},
        {"open https://example.com/page.html", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlanFulfillment::asksForOneUncompiledFile(c.task), c.oneUncompiledFile) << c.task;
}

TEST_F(AgentEngineRunLoopTest, MissionAndWebContextStandBetweenSystemPromptAndUser)
{
    FakeHttpServer search{QStringLiteral("127.0.0.8")};
    search.setHandler([](const FakeHttpServer::RecordedRequest&) {
        FakeHttpServer::Reply reply;
        reply.contentType = "text/html";
        reply.body = "<html><body>no results</body></html>";
        return reply;
    });
    ChatWebSearch::searchBaseURL.set(search.baseUrl());
    ChatWebSearch::weatherBaseURL.set(search.baseUrl());
    const QUuid job = addJob(4);
    engine->missions().mapAgentJobToManifestJob(job, "J1");
    engine->missions().setManifestJobContext("MISSION: job J1 of the blueprint");
    model.alwaysText("Nobody knows yet.");

    const QString answer = runLoop("who won the chess final yesterday?", std::nullopt, job);

    EXPECT_EQ(answer, "Nobody knows yet.");
    const QList<Conversation> sent = model.conversations();
    ASSERT_EQ(sent.size(), 1);
    ASSERT_EQ(rolesOf(sent[0]), (QStringList{"system", "system", "system", "user"}));
    EXPECT_EQ(sent[0][1].value("content"), "MISSION: job J1 of the blueprint");
    // The search found nothing; its block is there all the same.
    EXPECT_TRUE(sent[0][2].value("content").startsWith("LIVE WEB DATA"));
    EXPECT_FALSE(search.requests().isEmpty());
    EXPECT_TRUE(thoughtsOf(AgentThoughtPhase::reasoning).contains("Auto web search — live factual query"));

    // Without a mission job the web block follows the system prompt directly.
    model.http().clearRequests();
    runLoop("who won the chess final yesterday?");
    EXPECT_EQ(rolesOf(model.conversations().first()), (QStringList{"system", "system", "user"}));
}

TEST_F(AgentEngineRunLoopTest, ConcurrentRunsKeepTheirOwnCounters)
{
    // The background job writes a file while the foreground's model is still thinking;
    // the foreground's plan check must not count that write as its own edit.
    ScriptedModelServer background{QStringLiteral("127.0.0.6")};
    background.replyToolCall("write_file", {{"path", projects + "/Bg/out.txt"}, {"content", "bg"}});
    background.alwaysText("Background done.");
    model.http().setHandler([&background](const FakeHttpServer::RecordedRequest&) {
        // Answers once the background's second turn shows its write has run.
        QElapsedTimer waited;
        waited.start();
        while (background.http().requests("POST", "/api/chat").size() < 2 && waited.elapsed() < 10'000)
            QThread::msleep(5);
        return FakeModelProviders::ollamaChat("Sure, just flip the switch.");
    });
    const QUuid bgJob = addJob(4, true);
    const QUuid fgJob = addJob(2, false);
    engine->chatPanel().rememberUserPrompt("add a dark mode toggle to the settings screen");

    QCoro::Task<QString> bgRun = engine->agentLoop().runLoop("write the background file", std::nullopt, AgentMode::fast,
                                                 background.profile("Background"), bgJob);
    QCoro::Task<QString> fgRun = engine->agentLoop().runLoop("add a dark mode toggle to the settings screen", std::nullopt,
                                                 AgentMode::fast, model.profile(), fgJob);
    const QString bgAnswer = QCoro::waitFor(std::move(bgRun));
    const QString fgAnswer = QCoro::waitFor(std::move(fgRun));

    EXPECT_EQ(bgAnswer, "Background done.");
    EXPECT_TRUE(QFile::exists(projects + "/Bg/out.txt"));
    EXPECT_EQ(fgAnswer, "Reached step limit — ask me to continue.");
    const QList<Conversation> sent = model.conversations();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(countContaining(sent[1], "Plan not complete — planned edit_file/write_file was not executed"), 1);
    // The shown counters are the foreground's.
    EXPECT_EQ(RunPartsSeed(engine->runs()).build().stats().filesWritten, 0);
}

TEST_F(AgentEngineRunLoopTest, StoppedRunEndsBeforeItsNextStepAndFailedModelEndsWithItsError)
{
    RunPartsSeed(engine->runs()).foreground().markBusy(std::make_shared<CancelToken>(), RunPartsSeed(engine->runs()).foreground().startedAt());
    RunPartsSeed(engine->runs()).foreground().leaveBusy();
    RunPartsSeed(engine->runs()).foreground().token()->cancel();
    EXPECT_TRUE(QCoro::waitFor(failsWith<AgentRunCancelled>("list my projects")));
    EXPECT_TRUE(model.conversations().isEmpty());

    RunPartsSeed(engine->runs()).foreground().markBusy(nullptr, RunPartsSeed(engine->runs()).foreground().startedAt());
    RunPartsSeed(engine->runs()).foreground().leaveBusy();
    model.http().setReply("POST", "/api/chat", FakeHttpServer::json("{}", 500));
    // Nothing local knows this task and the error is not one shown calmly.
    EXPECT_TRUE(QCoro::waitFor(failsWith<StepFailedError>("summarise the history of quasars")));
    EXPECT_FALSE(model.conversations().isEmpty());
}

TEST_F(AgentEngineRunLoopTest, JobRunFollowsItsOwnStopTokenNotTheForegroundOne)
{
    model.alwaysText("Nothing to do.");
    const QUuid job = addJob(3, true);
    const auto jobToken = std::make_shared<CancelToken>();
    RunPartsSeed(engine->runs()).background().keepToken(job, jobToken);
    RunPartsSeed(engine->runs()).foreground().markBusy(std::make_shared<CancelToken>(), RunPartsSeed(engine->runs()).foreground().startedAt());
    RunPartsSeed(engine->runs()).foreground().leaveBusy();
    RunPartsSeed(engine->runs()).foreground().token()->cancel();
    EXPECT_EQ(runLoop("list my projects", std::nullopt, job), "Nothing to do.");

    const qsizetype asked = model.conversations().size();
    jobToken->cancel();
    RunPartsSeed(engine->runs()).foreground().markBusy(std::make_shared<CancelToken>(), RunPartsSeed(engine->runs()).foreground().startedAt());
    RunPartsSeed(engine->runs()).foreground().leaveBusy();
    const auto stoppedJob = [&]() -> QCoro::Task<bool> {
        try {
            QString answer = co_await engine->agentLoop().runLoop("list my projects", std::nullopt, AgentMode::fast,
                                                                  model.profile(), job);
            Q_UNUSED(answer);
        } catch (const AgentRunCancelled&) {
            co_return true;
        }
        co_return false;
    };
    EXPECT_TRUE(QCoro::waitFor(stoppedJob()));
    EXPECT_EQ(model.conversations().size(), asked);
}

TEST_F(AgentEngineRunLoopTest, RemoteProviderNativeCallWinsAndSwiftInProseIsSalvaged)
{
    // The OpenAI-compatible wire format of a configured remote provider.
    FakeHttpServer remote{QStringLiteral("127.0.0.9")};
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setBool(QLatin1String(FrontierModelStore::Keys::enabled), true);
    defaults.setString(QLatin1String(FrontierModelStore::Keys::provider), "custom");
    defaults.setString(QLatin1String(FrontierModelStore::Keys::customBaseURL), remote.baseUrl() + "/v1");
    FrontierModelStore::setApiKey("k");
    ASSERT_TRUE(FrontierModelStore::isActive());
    const QString folder = projects + "/Tally";
    QDir().mkpath(folder);

    // A native call beside a call written in its text: only the native one runs.
    remote.enqueue("POST", "/v1/chat/completions",
                   FakeModelProviders::openAIToolCall(
                       "c1", "list_directory", R"({"path":")" + folder + R"("})",
                       "First I look.\n" + callText("read_file", {{"path", folder + "/missing.txt"}})));
    // Then Swift in markdown instead of tool calls, for a new app build.
    const QString swift = "import SwiftUI\n\n@main\nstruct TallyApp: App {\n    var body: some Scene { WindowGroup { Text(\"0\") } }\n}\n";
    remote.enqueue("POST", "/v1/chat/completions",
                   FakeModelProviders::openAIText("Here is the app:\n```swift\n" + swift + "```\n"));
    remote.setReply("POST", "/v1/chat/completions", FakeModelProviders::openAIText("Tally is written."));

    const QString answer = runLoop("build a mac app called Tally that counts taps", folder);

    EXPECT_EQ(answer, "Tally is written.");
    const QList<FakeHttpServer::RecordedRequest> sent = remote.requests("POST", "/v1/chat/completions");
    ASSERT_EQ(sent.size(), 3);
    const QJsonArray second = FakeModelProviders::bodyOf(sent[1]).value("messages").toArray();
    int toolCalls = 0;
    for (const QJsonValue& message : second)
        toolCalls += message.toObject().value("content").toString().startsWith(R"({"name":)") ? 1 : 0;
    EXPECT_EQ(toolCalls, 1);
    EXPECT_EQ(RunPartsSeed(engine->runs()).build().stats().filesRead, 0);
    // The salvaged Swift file was really written under Sources.
    QStringList written = QDir(folder + "/Sources").entryList({"*.swift"}, QDir::Files);
    ASSERT_EQ(written.size(), 1) << written.join(",").toStdString();
    QFile file(folder + "/Sources/" + written.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains("struct TallyApp: App"));
    EXPECT_TRUE(std::any_of(engine->live().thoughtLog().cbegin(), engine->live().thoughtLog().cend(), [](const auto& entry) {
        return entry.text == "Salvaged 1 Swift file(s) from markdown — local model skipped tool JSON";
    }));
    FrontierModelStore::setApiKey(QString()); // the key cache outlives the test's home
}

TEST_F(AgentEngineRunLoopTest, EveryNativeCallOfAReplyRunsInOrder)
{
    const QString folder = projects + "/Pair";
    model.replyToolCalls({{"write_file", {{"path", folder + "/a.txt"}, {"content", "A"}}},
                          {"write_file", {{"path", folder + "/b.txt"}, {"content", "B"}}},
                          {"read_file", {{"path", folder + "/a.txt"}}}});
    model.replyText("Both files are written.");

    EXPECT_EQ(runLoop("write a.txt and b.txt in Pair"), "Both files are written.");
    EXPECT_TRUE(QFile::exists(folder + "/a.txt"));
    EXPECT_TRUE(QFile::exists(folder + "/b.txt"));
    const QList<Conversation> sent = model.conversations();
    ASSERT_EQ(sent.size(), 2);
    // Each call and its result, in the order the model made them.
    ASSERT_EQ(sent[1].size(), 8);
    EXPECT_TRUE(sent[1][2].value("content").contains("a.txt"));
    EXPECT_TRUE(sent[1][4].value("content").contains("b.txt"));
    EXPECT_TRUE(sent[1][6].value("content").startsWith(R"({"name":"read_file")"));
    EXPECT_TRUE(sent[1][7].value("content").startsWith("Tool result:\nA"));
}

TEST_F(AgentEngineRunLoopTest, ReasoningIsShownApartAndNeverAnswersOrCalls)
{
    model.replyThinking("The user wants a list. I could call {\"name\": \"list_directory\", \"arguments\": {}}.",
                        "<think>\nStill thinking: {\"name\": \"read_file\", \"arguments\": {\"path\": \"x\"}}\n</think>\n\n"
                        "You have no projects yet.");

    EXPECT_EQ(runLoop("list my projects"), "You have no projects yet.");
    EXPECT_EQ(model.conversations().size(), 1);
    EXPECT_EQ(RunPartsSeed(engine->runs()).build().stats().filesRead, 0);
    const QStringList reasoning = thoughtsOf(AgentThoughtPhase::reasoning);
    EXPECT_TRUE(std::any_of(reasoning.cbegin(), reasoning.cend(),
                            [](const QString& text) { return text.startsWith("The user wants a list."); }))
        << reasoning.join(" | ").toStdString();
}

TEST_F(AgentEngineRunLoopTest, CutOffAndRefusedRepliesEndTheRunAsFailedAnswers)
{
    ScriptedModelServer remoteModel{QStringLiteral("127.0.0.7"), QStringLiteral("gpt-x"),
                                    ScriptedModelServer::WireFormat::openAICompatible};
    struct Case {
        const char* name;
        std::function<void()> script;
        QString shown;
    };
    const QString folder = projects + "/Cut";
    const Case cases[] = {
        {"answer cut at the length limit", [&] { remoteModel.replyCutOff("{\""); },
         "{\"\n\n⚠️ The model's reply was cut off at its length limit: it is incomplete, and nothing in it was run."},
        {"cut inside its reasoning", [&] { remoteModel.replyCutOff("<think>\nFirst I will"); },
         "⚠️ The model's reply was cut off at its length limit while it was still thinking: it gave no answer, and "
         "nothing was run."},
        {"refusal", [&] { remoteModel.replyRefusal("I can't help with that."); },
         "I can't help with that.\n\n❌ The model declined this request."},
        {"empty reply before any tool", [&] { remoteModel.replyText(""); }, "❌ The model sent an empty reply."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.script();
        engine->chatPanel().rememberUserPrompt("write notes.md in Cut");
        const auto failure = [&]() -> QCoro::Task<std::optional<StepFailedError>> {
            try {
                QString answer = co_await engine->agentLoop().runLoop("write notes.md in Cut", folder, AgentMode::fast,
                                                                      remoteModel.profile());
                Q_UNUSED(answer);
            } catch (const StepFailedError& error) {
                co_return error;
            }
            co_return std::nullopt;
        };
        const std::optional<StepFailedError> error = QCoro::waitFor(failure());
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code, StepFailedError::kAnswerFailedCode);
        EXPECT_EQ(error->description.toStdString(), c.shown.toStdString());
    }
    EXPECT_FALSE(QFile::exists(folder + "/notes.md"));
}
