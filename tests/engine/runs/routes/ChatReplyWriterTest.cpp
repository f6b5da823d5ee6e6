/*
 * Tests the writer that asks the models for chat and creative replies, using real HTTP requests to
 * local fake servers. A test scripts how each model behaves, calls the writer through the engine's
 * runs, then checks two sides: the requests the server recorded, and what the engine shows in its
 * log, thinking lines, progress and connection line. Chat replies may walk through several
 * profiles and are recorded in the learned store; writing replies ask one profile and are not. The
 * later tests hold a request open to show that a time-out or a stop ends it. Scripts are looked up
 * when a request arrives, so they can be changed between calls in the same test.
 */
#include "routing/RoutingServers.h"
#include "support/DeclaredTools.h"

#include "services/chat/ChatSelfLearnStore.h"
#include "services/chat/ChatWebSearch.h"
#include "services/engine/AgentEngine.h"
#include "services/engine/runs/ChatReplyWording.h"
#include "services/engine/runs/ForegroundWalk.h"
#include "services/foundation/StudioPreferences.h"
#include "support/EventLoopWait.h"
#include "support/FakeModelProviders.h"
#include "support/RunPartsSeed.h"
#include "support/TestClock.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QMap>
#include <gtest/gtest.h>
#include "support/LiveStateSeed.h"

using namespace std::chrono_literals;

namespace {

using Kind = MasterTaskIntent::Kind;
using Tag = MasterTaskIntent::KindTag;

// How this machine's Ollama server answers a chat request for one model.
struct ChatScript {
    // "fail" answers with an HTTP error, and "hold" keeps the request open far longer than a test
    // is willing to wait.
    enum class Mode { answer, fail, hold } mode = Mode::answer;
    QString text;
};

// Three Ollama profiles whose models this machine's server lists, so that all three are
// online; the server answers each chat request by the model it names. The web-search and
// weather services point at local servers that answer nothing unless told.
class ChatReplyWriterTest : public RoutingServersFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first: the server and the registry used below belong to it.
        RoutingServersFixture::SetUp();
        declareToolNames({"create_project", "write_file"}); // tool JSON stripped from answers
        setGateway(false);
        local.setReply("GET", "/api/tags", tags({"alpha:1b", "beta:1b", "gamma:1b"}));
        // The handler captures the fixture itself and reads the scripts on each request, so a test
        // may fill them in after this point.
        local.setHandler([this](const FakeHttpServer::RecordedRequest& request) { return chatReply(request); });
        alpha = profileOf("Alpha", AIProviderKind::ollama, "alpha:1b");
        beta = profileOf("Beta", AIProviderKind::ollama, "beta:1b");
        gamma = profileOf("Gamma", AIProviderKind::ollama, "gamma:1b");
        // This order matters: after the preferred profile, candidates are tried in the order
        // alpha, beta, gamma.
        registry->setProfiles({alpha, beta, gamma});
        ChatWebSearch::searchBaseURL.set(search.baseUrl() + QStringLiteral("/"));
        ChatWebSearch::weatherBaseURL.set(weather.baseUrl());
        // By default both live-data services reply 404, so no test depends on the real web.
        search.setHandler([](const auto&) { return FakeHttpServer::Reply{404, {}, "no", "text/plain"}; });
        weather.setHandler([](const auto&) { return FakeHttpServer::Reply{404, {}, "no", "text/plain"}; });

        StudioPreferences& preferences = StudioPreferences::shared();
        // The preferences are one shared object that outlives the test, so the old values are kept
        // and TearDown puts them back.
        savedAutoRoute = preferences.autoModelRoute();
        savedAllModels = preferences.useAllModelsEnabled();
        // With both switches off only the preferred profile is asked. A test that wants the others
        // as fallbacks turns one on.
        preferences.setAutoModelRoute(false);
        preferences.setUseAllModelsEnabled(false);

        engine = std::make_unique<AgentEngine>();
        // Bound directly: binding also pings the server, which would add a request.
        engine->setRegistry(registry.get());
    }

    void TearDown() override
    {
        StudioPreferences::shared().setAutoModelRoute(savedAutoRoute);
        StudioPreferences::shared().setUseAllModelsEnabled(savedAllModels);
        // The engine holds a plain pointer to the registry, so it is destroyed before the base
        // fixture is torn down.
        engine.reset();
        RoutingServersFixture::TearDown();
    }

    FakeHttpServer::Reply chatReply(const FakeHttpServer::RecordedRequest& request)
    {
        // Other requests that reach this handler get a 404, so only chat calls are scripted.
        if (request.method != "POST" || request.path != "/api/chat")
            return FakeHttpServer::Reply{404, {}, "no", "text/plain"};
        const QString model = bodyOf(request)["model"].toString();
        // A model without a script fails, so clearing the scripts makes every model fail and a
        // test names only those that should answer or hang.
        const ChatScript script = scripts.value(model, ChatScript{ChatScript::Mode::fail, {}});
        switch (script.mode) {
        case ChatScript::Mode::answer:
            return FakeModelProviders::ollamaChat(script.text);
        case ChatScript::Mode::hold:
            // The text shows up in a result only if the caller really waited out the 60 s.
            return FakeModelProviders::ollamaChat(QStringLiteral("too late"), 60s);
        case ChatScript::Mode::fail:
            // Leaves the switch for the error reply below, whose body names the model.
            break;
        }
        return FakeModelProviders::errorReply(500, "model " + model.toUtf8() + " broke");
    }

    // Filtered by method and path, so model listings do not disturb the counts.
    QList<FakeHttpServer::RecordedRequest> chats() const { return local.requests("POST", "/api/chat"); }

    // The model of each chat request, in order.
    QStringList calledModels() const
    {
        QStringList models;
        for (const auto& request : chats())
            models << bodyOf(request)["model"].toString();
        return models;
    }

    // The messages of the n-th chat request as (role, content) pairs.
    QList<QPair<QString, QString>> sentMessages(qsizetype n = 0) const
    {
        QList<QPair<QString, QString>> messages;
        for (const QJsonValue& message : bodyOf(chats().at(n))["messages"].toArray())
            messages.append({message["role"].toString(), message["content"].toString()});
        return messages;
    }

    // Blocks until the coroutine ends. The token is a fresh one that nobody cancels; tests about
    // stopping call the writer directly with their own.
    std::optional<QString> converse(const QString& prompt, const ModelProfile& preferred,
                                    Kind kind = Kind{Tag::question, {}})
    {
        return QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().replyWriter().conversationalReply(prompt, preferred, kind, CancelToken()));
    }

    QStringList thinkingTexts() const
    {
        QStringList texts;
        for (const AgentThinkingLine& line : engine->live().thinkingLines())
            texts << line.text;
        return texts;
    }

    // Entries of other phases are left out, so the list can be compared whole with the thoughts of
    // a web search.
    QStringList reasoningThoughts() const
    {
        QStringList texts;
        for (const AgentThoughtEntry& entry : engine->live().thoughtLog()) {
            if (entry.phase == AgentThoughtPhase::reasoning)
                texts << entry.text;
        }
        return texts;
    }

    FakeHttpServer search{QStringLiteral("127.0.0.6")};
    FakeHttpServer weather{QStringLiteral("127.0.0.7")};
    QMap<QString, ChatScript> scripts;
    ModelProfile alpha, beta, gamma;
    std::unique_ptr<AgentEngine> engine;
    // These starting values are placeholders: SetUp overwrites them before any test body runs.
    bool savedAutoRoute = true;
    bool savedAllModels = false;
};

// The opening and closing lines of the system message. Tests check only these two ends, so the
// text between them can change freely; the learned hints follow the last line with nothing in
// between.
const QString kPersonaFirstLine = QStringLiteral(
    "You are DUZIVE — a thoughtful partner on the user's Linux computer. Talk like a skilled colleague, not a robot.\n");
const QString kPersonaLastLine
    = QStringLiteral("- Remember patterns from past chats on this computer (below) and reply in the same natural tone.\n");

} // namespace

// The limit counts characters, not QString units. An emoji takes two units, so the 1,200 that pass
// are 2,400 units long, and a limit of 1,200 on QString::size() would have refused them.
TEST_F(ChatReplyWriterTest, TooLongPromptIsRefusedBeforeAnyWork)
{
    // The preferred model could answer and the other profiles are allowed too, so an absent reply
    // comes from the length check and not from a failing server.
    scripts["beta:1b"] = {ChatScript::Mode::answer, "hi"};
    StudioPreferences::shared().setAutoModelRoute(true);
    // Taken before the call, to show that a refused prompt does not even move the progress.
    const JobProgressSnapshot progressBefore = engine->live().jobProgress();

    // 1,201 characters, each two UTF-16 units: too long by characters, not by units.
    EXPECT_EQ(converse(QStringLiteral("😀").repeated(1201), beta), std::nullopt);
    EXPECT_TRUE(local.requests().isEmpty());
    EXPECT_TRUE(engine->live().thinkingLines().isEmpty());
    EXPECT_EQ(engine->live().jobProgress(), progressBefore);
    EXPECT_TRUE(ChatSelfLearnStore::load().isEmpty());

    // 1,200 of them are still a conversation.
    EXPECT_EQ(converse(QStringLiteral("😀").repeated(1200), beta), QStringLiteral("hi"));

    // Without a registry nothing is asked either.
    engine->setRegistry(nullptr);
    // The 1,200-character prompt above did reach the server, so its request is dropped before
    // checking that nothing new arrives.
    local.clearRequests();
    EXPECT_EQ(converse(QStringLiteral("hello there"), beta), std::nullopt);
    EXPECT_TRUE(local.requests().isEmpty());
}

TEST_F(ChatReplyWriterTest, CandidatesArePreferredFirstThenOnlineProfilesInOrderWithoutRepeats)
{
    // Only the last candidate answers. Beta and alpha have no script and fail, which forces the
    // walk through the whole list.
    scripts["gamma:1b"] = {ChatScript::Mode::answer, "from gamma"};
    struct Case {
        const char* label;
        bool autoRoute;
        bool allModels;
        QStringList models;
    };
    // The registry holds alpha, beta, gamma and beta is preferred, so the order is beta, alpha,
    // gamma: beta moves to the front and is not asked again in its old place. Either switch alone
    // is enough to bring in the others.
    const Case cases[] = {
        {"both off: the preferred alone", false, false, {"beta:1b"}},
        {"automatic route", true, false, {"beta:1b", "alpha:1b", "gamma:1b"}},
        {"use all models", false, true, {"beta:1b", "alpha:1b", "gamma:1b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StudioPreferences::shared().setAutoModelRoute(c.autoRoute);
        StudioPreferences::shared().setUseAllModelsEnabled(c.allModels);
        local.clearRequests();
        // Emptied for each case, so the positions found below belong to this walk and not to an
        // earlier one.
        LiveStateSeed(engine->live()).setTerminalLog(QString());

        const std::optional<QString> reply = converse(QStringLiteral("tell me a joke about cats"), beta);

        EXPECT_EQ(calledModels(), c.models);
        if (c.models.size() == 1) {
            EXPECT_EQ(reply, std::nullopt);
            continue;
        }
        EXPECT_EQ(reply, QStringLiteral("from gamma"));
        // One log line per failed candidate, in the order tried.
        const QString log = engine->live().terminalLog();
        const qsizetype betaLine = log.indexOf("Chat via Beta: ");
        const qsizetype alphaLine = log.indexOf("Chat via Alpha: ");
        EXPECT_GE(betaLine, 0);
        // Since betaLine is at least 0, this also fails when Alpha's line is missing, because
        // indexOf then gives -1.
        EXPECT_GT(alphaLine, betaLine);
        EXPECT_FALSE(log.contains("Chat via Gamma"));
        // The server and the model that answered.
        EXPECT_EQ(engine->live().connectionLine(), "● " + local.baseUrl() + " · " + c.models.last());
    }
}

TEST_F(ChatReplyWriterTest, AnswerIsCleanedAndTheLearnedStoreRecordsSuccessAndFailure)
{
    // Lets the walk go on from beta to alpha, which the cleaning checks need.
    StudioPreferences::shared().setAutoModelRoute(true);
    // The preferred answers with tool JSON alone (empty once cleaned, so no log line);
    // the next one's note about output tokens and its blank run are cleaned away.
    scripts["beta:1b"] = {ChatScript::Mode::answer,
                          R"({"name": "create_project", "arguments": {"name": "Cats"}})"};
    // The quoted note disappears, and the line breaks around it shrink to a single blank line:
    // "Doing well.", blank, "You?".
    scripts["alpha:1b"] = {ChatScript::Mode::answer,
                           "Hey! Doing well.\n\n\n\n> Note: replies are capped at 8k output tokens.\nYou?"};

    const std::optional<QString> reply = converse(QStringLiteral("hey how are you"), beta, Kind{Tag::genericAction, {}});

    EXPECT_EQ(reply, QStringLiteral("Hey! Doing well.\n\nYou?"));
    // Beta's answer was empty after cleaning, which counts as no reply, so alpha is asked. Gamma
    // is not, because alpha's cleaned text is usable.
    EXPECT_EQ(calledModels(), (QStringList{"beta:1b", "alpha:1b"}));
    // An empty answer is not an error: Beta appears among the thinking lines, but the log stays
    // free of failure lines.
    EXPECT_FALSE(engine->live().terminalLog().contains("Chat via"));
    EXPECT_TRUE(thinkingTexts().contains("Chat via Beta"));
    EXPECT_EQ(engine->live().jobProgress().phase, "Thinking");
    QList<ChatSelfLearnStore::Entry> learned = ChatSelfLearnStore::load();
    ASSERT_FALSE(learned.isEmpty());
    // The newest exchange stands first in the store, so first() is the call just made. The second
    // call further down takes that place in turn.
    EXPECT_EQ(learned.first().promptPrefix, "hey how are you");
    EXPECT_EQ(learned.first().intentKind, "action");
    EXPECT_TRUE(learned.first().success);
    EXPECT_EQ(learned.first().tone, QStringLiteral("casual"));

    // Every candidate failing or answering nothing: absent, recorded as a failure.
    scripts.clear();
    // Both ways of giving no reply meet in one walk: beta and alpha fail without a script, and
    // gamma sends tool JSON that cleans to nothing.
    scripts["gamma:1b"] = {ChatScript::Mode::answer, R"({"name": "write_file", "arguments": {"path": "a.txt"}})"};
    EXPECT_EQ(converse(QStringLiteral("what do you think about tabs"), beta, Kind{Tag::codeEdit, {}}), std::nullopt);
    learned = ChatSelfLearnStore::load();
    ASSERT_FALSE(learned.isEmpty());
    EXPECT_EQ(learned.first().promptPrefix, "what do you think about tabs");
    // A code edit has no word of its own in the store and is filed under "chat".
    EXPECT_EQ(learned.first().intentKind, "chat");
    EXPECT_FALSE(learned.first().success);
    EXPECT_EQ(learned.first().tone, std::nullopt);
}

TEST_F(ChatReplyWriterTest, SystemMessageHoldsPersonaHintsAndTheCodeBlockOnlyForCodeRequests)
{
    scripts["beta:1b"] = {ChatScript::Mode::answer, "sure"};
    // One good casual exchange is stored first, so that there are hints for the system message to
    // carry.
    ChatSelfLearnStore::record(QStringLiteral("how is your day going"), QStringLiteral("chat"), true,
                               QStringLiteral("casual"));
    // Read before the call, because a finished conversation is recorded itself and may change the
    // hints for the next one.
    const QString hints = ChatSelfLearnStore::systemHintsBlock();
    ASSERT_FALSE(hints.isEmpty());

    ASSERT_TRUE(converse(QStringLiteral("tell me a joke about cats"), beta));
    QList<QPair<QString, QString>> sent = sentMessages();
    // Two messages and no more: a joke needs no web lookup, so no live context is added.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].first, "system");
    EXPECT_TRUE(sent[0].second.startsWith(kPersonaFirstLine));
    EXPECT_TRUE(sent[0].second.endsWith(kPersonaLastLine + hints));
    EXPECT_FALSE(sent[0].second.contains("CODE GENERATOR"));
    EXPECT_EQ(sent[1], qMakePair(QStringLiteral("user"), QStringLiteral("tell me a joke about cats")));

    local.clearRequests();
    const QString codeRequest = QStringLiteral("Write a bash script to install nginx on my server");
    // Read again, since the joke above has been recorded in the meantime and the earlier text may
    // be out of date.
    const QString hintsNow = ChatSelfLearnStore::systemHintsBlock();
    ASSERT_TRUE(converse(codeRequest, beta));
    sent = sentMessages();
    ASSERT_EQ(sent.size(), 2);
    const QString system = sent[0].second;
    // The search text includes the blank line before the heading, so the index marks where the
    // persona and hints end.
    const qsizetype block = system.indexOf("\n\nCODE GENERATOR (mandatory for this request):\n- You are a code generator.");
    ASSERT_GT(block, 0);
    // The code rules come after the learned hints and do not replace them.
    EXPECT_TRUE(system.left(block).endsWith(kPersonaLastLine + hintsNow));
    // The fence language follows the request: "bash script" in the prompt gives a bash block.
    EXPECT_TRUE(system.contains("reply with ONE complete ```bash fenced block"));
    EXPECT_TRUE(system.endsWith("No \"Note:\" disclaimers about token limits or follow-ups."));
    EXPECT_EQ(sent[1].second, codeRequest);
}

TEST_F(ChatReplyWriterTest, FactualQuestionGetsTheLiveWebContextAsItsOwnSystemMessage)
{
    scripts["beta:1b"] = {ChatScript::Mode::answer, "Mild and cloudy."};
    const QString prompt = QStringLiteral("What's the weather in Paris today?");
    // Without this the prompt would take the plain path, and the message count below would fail
    // for an unclear reason.
    ASSERT_TRUE(ChatWebSearch::needsWebSearch(prompt));
    // Both services fail here: the context says so, and it is still sent.
    const ChatWebSearch::LiveContext expected = ChatWebSearch::liveWebContext(prompt);
    // The expected context is built by the same function from the same prompt while both services
    // fail, so the writer's messages can be compared with it word for word.
    ASSERT_EQ(expected.thinking.size(), 2);

    EXPECT_EQ(converse(prompt, beta), QStringLiteral("Mild and cloudy."));

    EXPECT_TRUE(thinkingTexts().contains("Searching the web for live data…"));
    EXPECT_EQ(reasoningThoughts(), expected.thinking);
    const QList<QPair<QString, QString>> sent = sentMessages();
    // Order matters here: persona first, then the live context, then the user's prompt unchanged
    // as the last message.
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].first, "system");
    EXPECT_EQ(sent[1], qMakePair(QStringLiteral("system"), expected.context));
    EXPECT_EQ(sent[2], qMakePair(QStringLiteral("user"), prompt));
}

TEST_F(ChatReplyWriterTest, LearnedIntentKinds)
{
    // Three intents have a word of their own. The other three stand for the kinds that fall back
    // to "chat".
    const std::pair<Tag, const char*> cases[] = {
        {Tag::genericAction, "action"}, {Tag::question, "question"}, {Tag::creativeWriting, "creative"},
        {Tag::directScaffold, "chat"},  {Tag::imageCreate, "chat"},  {Tag::codeEdit, "chat"},
    };
    for (const auto& [tag, word] : cases)
        EXPECT_EQ(ChatReplyWording::learnedIntentKind(Kind{tag, {}}), word);
}

TEST_F(ChatReplyWriterTest, WritingReplySendsTheWritingPromptAndStripsToolJSON)
{
    scripts["alpha:1b"] = {ChatScript::Mode::answer, "Roses are red,\nviolets are blue."};
    const std::optional<QString> poem
        = QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().replyWriter().creativeWritingReply(QStringLiteral("write a short poem"), alpha));

    // Line breaks inside the text survive, which a poem depends on.
    EXPECT_EQ(poem, QStringLiteral("Roses are red,\nviolets are blue."));
    EXPECT_TRUE(thinkingTexts().contains("Calling alpha:1b for writing"));
    EXPECT_EQ(engine->live().connectionLine(), "● " + local.baseUrl() + " · alpha:1b");
    const QList<QPair<QString, QString>> sent = sentMessages();
    ASSERT_EQ(sent.size(), 2);
    // The whole system message is compared, so unlike a chat reply it carries neither persona nor
    // learned hints.
    EXPECT_EQ(sent[0], qMakePair(QStringLiteral("system"),
                                 QStringLiteral("You are DUZIVE on the user's Linux computer. Write exactly what they asked — full "
                                                "text, complete sentences.\nNo tool JSON. No \"I will create\" — output "
                                                "the actual writing. Match length they asked for (e.g. one page ≈ "
                                                "300-500 words).")));
    EXPECT_EQ(sent[1], qMakePair(QStringLiteral("user"), QStringLiteral("write a short poem")));
    // The writing route records nothing and leaves the progress bar alone.
    EXPECT_TRUE(ChatSelfLearnStore::load().isEmpty());
    // "Thinking" is the phase a chat reply sets, so its absence shows that the writing route did
    // not touch it.
    EXPECT_NE(engine->live().jobProgress().phase, "Thinking");

    // A model error is logged and gives no reply; so does an answer of tool JSON alone.
    const struct {
        ChatScript script;
        // Null means that no log line is expected. An answer of tool JSON alone did arrive, so it
        // is stripped to nothing without being reported as a failure.
        const char* logged;
    } failures[] = {
        {{ChatScript::Mode::fail, {}}, "Writing reply failed: "},
        {{ChatScript::Mode::answer, R"({"name": "write_file", "arguments": {"path": "poem.txt"}})"}, nullptr},
    };
    for (const auto& failure : failures) {
        scripts["alpha:1b"] = failure.script;
        // Cleared for each case; otherwise the first case's failure line would still be there when
        // the second expects none.
        LiveStateSeed(engine->live()).setTerminalLog(QString());
        EXPECT_EQ(QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().replyWriter().creativeWritingReply(QStringLiteral("write a poem"), alpha)), std::nullopt);
        EXPECT_EQ(engine->live().terminalLog().contains("Writing reply failed: "), failure.logged != nullptr);
    }
}

TEST_F(ChatReplyWriterTest, WritingReplyGivesUpAfterItsTimeOut)
{
    // Set up before the call starts, so that the writer's time limit runs on the test clock.
    TestClock::Scope time;
    scripts["alpha:1b"] = {ChatScript::Mode::hold, {}};
    // The task starts at once and runs to its first wait. It is kept in a variable so that the
    // test can move the clock before collecting the result.
    QCoro::Task<std::optional<QString>> writing
        = RunPartsSeed(engine->runs()).foregroundWalk().replyWriter().creativeWritingReply(QStringLiteral("write a long essay"), alpha);
    QElapsedTimer waited;
    waited.start();
    // The clock is moved only after the request has arrived, so the time-out hits a call that is
    // really under way.
    processEventsUntil([&] { return !chats().isEmpty(); });
    ASSERT_EQ(chats().size(), 1);

    // Just short of the limit the call is still waiting.
    time.clock().advance(44'900ms);
    // Gives a time-out that came too early the chance to show itself. The two steps add up to the
    // limit: 44,900 ms + 100 ms = 45 s.
    QCoreApplication::processEvents();
    EXPECT_FALSE(engine->live().terminalLog().contains("Writing reply failed"));
    time.clock().advance(100ms);

    EXPECT_EQ(QCoro::waitFor(std::move(writing)), std::nullopt);
    EXPECT_TRUE(engine->live().terminalLog().contains("Writing reply failed: The model timed out after 45 s"));
    // Measured in real time. The server holds its reply for 60 s, so ending in under 30 s shows
    // that the test clock ended the call and not the server.
    EXPECT_LT(waited.elapsed(), 30'000);
}

TEST_F(ChatReplyWriterTest, StoppingTheRunEndsTheWritingCallAtOnce)
{
    TestClock::Scope time;
    scripts["alpha:1b"] = {ChatScript::Mode::hold, {}};
    // Kept by the test so that the stop can come after the request has gone out.
    CancelToken stop;
    QCoro::Task<std::optional<QString>> writing = RunPartsSeed(engine->runs()).foregroundWalk().replyWriter().creativeWritingReply(
        QStringLiteral("write a long essay"), alpha, stop);
    QElapsedTimer waited;
    waited.start();
    processEventsUntil([&] { return !chats().isEmpty(); });
    ASSERT_EQ(chats().size(), 1);

    // No time passes on the shared clock: only the stop can end the held call.
    stop.cancel();
    // A stopped call gives an absent reply, the same value as a failed one; only the log below
    // tells them apart.
    EXPECT_EQ(QCoro::waitFor(std::move(writing)), std::nullopt);
    // A stop is no failed reply: the run says it stopped.
    EXPECT_FALSE(engine->live().terminalLog().contains("Writing reply failed")) << engine->live().terminalLog().toStdString();
    // Well below the 60 s for which the server holds the reply, so the call did not simply run to
    // its end.
    EXPECT_LT(waited.elapsed(), 30'000);
}

TEST_F(ChatReplyWriterTest, StoppingTheRunEndsTheChatCallAtOnceAndAsksNoOtherProfile)
{
    StudioPreferences::shared().setAutoModelRoute(true);
    scripts["beta:1b"] = {ChatScript::Mode::hold, {}};
    // Alpha would answer at once and the automatic route allows it, so only the stop keeps the
    // walk from moving on to it.
    scripts["alpha:1b"] = {ChatScript::Mode::answer, "from alpha"};
    CancelToken stop;
    QCoro::Task<std::optional<QString>> replying = RunPartsSeed(engine->runs()).foregroundWalk().replyWriter().conversationalReply(
        QStringLiteral("tell me a joke about cats"), beta, Kind{Tag::question, {}}, stop);
    processEventsUntil([&] { return !chats().isEmpty(); });
    ASSERT_EQ(chats().size(), 1);

    stop.cancel();
    EXPECT_EQ(QCoro::waitFor(std::move(replying)), std::nullopt);
    // The held request is really given up: the server sees its connection close instead of being
    // left with a caller that no longer listens.
    EXPECT_TRUE(local.waitForDroppedConnections(1));
    EXPECT_EQ(calledModels(), QStringList{"beta:1b"});
    // A stop is neither a model's failure nor a reply that went wrong.
    EXPECT_FALSE(engine->live().terminalLog().contains("Chat via Beta"));
    // Neither a success nor a failure is recorded, so a stop does not colour the hints sent with
    // later chats.
    EXPECT_TRUE(ChatSelfLearnStore::load().isEmpty());
}
