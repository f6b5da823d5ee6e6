/*
 * Covers the model workbench and the usage card of the Models page. A prompt goes through the
 * shared page state, which sends it either straight to a frontier provider or to the active local
 * profile; each fake server answers with its own text, so the output tells which route was taken.
 * Direct runs are also counted in the usage records, which the second card displays. The cards are
 * views on the state, so the tests drive some runs without a card and build others on top of it.
 */
#include "ModelsPageFixture.h"

#include "services/ai/UsageAnalytics.h"
#include "support/FakeModelProviders.h"
#include "support/ScriptedModelServer.h"
#include "views/settings/ModelWorkbenchCard.h"
#include "views/settings/UsageAnalyticsCard.h"

#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <optional>

namespace {

class ModelWorkbenchTest : public ModelsPageFixture {
protected:
    void SetUp() override
    {
        // The base fixture creates the registry and opens the temporary home, so it has to run
        // before the profile is added.
        ModelsPageFixture::SetUp();
        local.alwaysText("local answer");
        const ModelProfile profile = local.profile("Local");
        registry->setProfiles({profile});
        registry->setActive(profile.id);
        anthropic.setReply("POST", "/v1/messages", FakeModelProviders::anthropicText("from anthropic"));
        gemini.setReply("POST", "/v1beta/openai/chat/completions", FakeModelProviders::openAIText("from gemini"));
        custom.setReply("POST", "/v1/chat/completions", FakeModelProviders::openAIText("from custom"));
    }

    // Runs one prompt to its end and returns the output, which is an error text when the run
    // failed. The state is kept between calls, so one test can run several prompts in turn.
    QString run(const QString& prompt)
    {
        state.setWorkbenchPrompt(prompt);
        state.startWorkbench(*registry);
        EXPECT_TRUE(processEventsUntil([&] { return !state.workbenchBusy(); }));
        return state.workbenchOutput();
    }

    ScriptedModelServer local{QStringLiteral("127.0.0.1"), QStringLiteral("local-coder")};
    FakeHttpServer custom;
};

} // namespace

TEST_F(ModelWorkbenchTest, TheDirectRouteNeedsTheSwitchAKeyAndABaseElseTheActiveProfileAnswersFast)
{
    struct Case {
        const char* name;
        bool enabled;
        QString key;
        std::optional<QString> provider; // none: never stored
        QString customBase;
        QString expected;
        std::optional<QString> usageModel; // direct runs count under the model sent
    };
    // The base already ends in /v1; the request is expected at /v1/chat/completions, where the
    // fake server has its reply.
    const QString customBase = custom.baseUrl() + "/v1";
    const QList<Case> cases{
        {"anthropic", true, "k", "anthropic", {}, "from anthropic", "claude-3-5-sonnet-latest"},
        {"never stored reads as anthropic", true, "k", std::nullopt, {}, "from anthropic", "claude-3-5-sonnet-latest"},
        {"unknown reads as anthropic", true, "k", "bogus", {}, "from anthropic", "claude-3-5-sonnet-latest"},
        {"gemini", true, "k", "gemini", {}, "from gemini", "gemini-2.0-flash"},
        {"custom with a base", true, "k", "custom", customBase, "from custom", "model-name"},
        {"no key", true, "", "anthropic", {}, "local answer", std::nullopt},
        {"switched off", false, "k", "anthropic", {}, "local answer", std::nullopt},
        {"custom without a base", true, "k", "custom", {}, "local answer", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The servers and usage records are shared by all cases. Without clearing them, the exact
        // counts of one request and one record below would include earlier cases.
        for (FakeHttpServer* server : {&anthropic, &gemini, &custom, &local.http()})
            server->clearRequests();
        UsageAnalytics::reset();
        FrontierModelStore::Settings::enabled.set(c.enabled);
        FrontierModelStore::setApiKey(c.key);
        // Removing the setting differs from storing an empty text: this case checks the value read
        // when nothing was ever stored.
        if (c.provider)
            FrontierModelStore::Settings::provider.set(*c.provider);
        else
            FrontierModelStore::Settings::provider.remove();
        FrontierModelStore::Settings::customBaseURL.set(c.customBase);

        EXPECT_EQ(run("hello\n"), c.expected);

        const QList<UsageAnalytics::Record> usage = UsageAnalytics::load();
        if (c.usageModel) {
            ASSERT_EQ(usage.size(), 1);
            EXPECT_EQ(usage[0].model, *c.usageModel);
            EXPECT_EQ(usage[0].calls, 1);
            EXPECT_TRUE(local.http().requests("POST", local.chatPath()).isEmpty());
            // The expected answer also identifies the server whose request log is examined.
            FakeHttpServer& server = c.expected == "from anthropic" ? anthropic : c.expected == "from gemini" ? gemini : custom;
            ASSERT_EQ(server.requests().size(), 1);
            const QJsonObject body = FakeModelProviders::bodyOf(server.requests()[0]);
            EXPECT_EQ(body.value("model").toString(), *c.usageModel);
            EXPECT_EQ(body.value("max_tokens").toInt(), 8192); // mode max
            EXPECT_FALSE(body.contains("tools"));
            const QJsonArray messages = body.value("messages").toArray();
            ASSERT_EQ(messages.size(), 1);
            EXPECT_EQ(messages[0].toObject().value("role").toString(), "user");
            EXPECT_EQ(messages[0].toObject().value("content").toString(), "hello\n"); // as typed
        } else {
            // A run answered by the local profile must leave no usage record and must not contact
            // a provider, even when a key is stored.
            EXPECT_TRUE(usage.isEmpty());
            for (FakeHttpServer* server : {&anthropic, &gemini, &custom})
                EXPECT_TRUE(server->requests().isEmpty());
            const auto chats = local.http().requests("POST", local.chatPath());
            ASSERT_EQ(chats.size(), 1);
            const QJsonObject body = FakeModelProviders::bodyOf(chats[0]);
            EXPECT_DOUBLE_EQ(body.value("options").toObject().value("temperature").toDouble(), 0.35); // mode fast
            ASSERT_EQ(local.conversations().last().size(), 1);
            EXPECT_EQ(local.conversations().last()[0].value("content"), "hello\n");
        }
    }
    // Clearing the key goes through the same queued write as setting it, so the test ends only
    // when the store no longer returns one.
    FrontierModelStore::setApiKey(QString());
    EXPECT_TRUE(frontierKeyStored(QString()));
}

TEST_F(ModelWorkbenchTest, DirectRunsCountTokensAndFailuresCountNothing)
{
    FrontierModelStore::Settings::enabled.set(true);
    FrontierModelStore::Settings::provider.set("anthropic");
    FrontierModelStore::setApiKey("k");
    anthropic.enqueue("POST", "/v1/messages", FakeModelProviders::anthropicText(QString(41, QLatin1Char('r'))));
    EXPECT_EQ(run("0123456789"), QString(41, QLatin1Char('r')));
    // The fields are model, calls, input tokens and output tokens. Tokens are estimated as a
    // quarter of the characters, rounded down: 10 characters of prompt give 2 and 41 of answer
    // give 10.
    EXPECT_EQ(UsageAnalytics::load(), (QList<UsageAnalytics::Record>{{"claude-3-5-sonnet-latest", 1, 2, 10}}));

    anthropic.enqueue("POST", "/v1/messages", FakeModelProviders::anthropicText(""));
    // An empty answer is still a successful call: it shows a placeholder text and raises the count
    // to 2, while the HTTP error below leaves the count there.
    EXPECT_EQ(run("again"), "(empty response)");
    EXPECT_EQ(UsageAnalytics::load()[0].calls, 2);

    anthropic.enqueue("POST", "/v1/messages", FakeModelProviders::errorReply(500, "overloaded"));
    const QString failed = run("again");
    EXPECT_TRUE(failed.startsWith("Error: Anthropic HTTP 500")) << failed.toStdString();
    EXPECT_EQ(UsageAnalytics::load()[0].calls, 2);

    // A stored model name replaces the provider's default, and the usage is recorded under that
    // name.
    FrontierModelStore::Settings::model.set("claude-custom");
    anthropic.enqueue("POST", "/v1/messages", FakeModelProviders::anthropicText("ok"));
    run("x");
    EXPECT_EQ(UsageAnalytics::load().last().model, "claude-custom");
    FrontierModelStore::setApiKey(QString());
    EXPECT_TRUE(frontierKeyStored(QString()));
}

TEST_F(ModelWorkbenchTest, TheRunButtonFollowsThePromptAndTheRun)
{
    ModelWorkbenchCard card(state, *registry);
    EXPECT_FALSE(card.runButton()->isEnabled());
    EXPECT_TRUE(card.outputArea()->isHidden());
    // Spaces and tabs alone do not count as a prompt, but a single line break does.
    card.promptEditor()->setPlainText(" \t ");
    EXPECT_FALSE(card.runButton()->isEnabled());
    card.promptEditor()->setPlainText("\n");
    EXPECT_TRUE(card.runButton()->isEnabled());

    card.promptEditor()->setPlainText("first");
    card.runButton()->click();
    // Checked before any events are processed: the click itself must disable the button, so that a
    // second click cannot start another run.
    EXPECT_EQ(card.runButton()->text(), "Running…");
    EXPECT_FALSE(card.runButton()->isEnabled());
    ASSERT_TRUE(processEventsUntil([&] { return !state.workbenchBusy(); }));
    EXPECT_EQ(card.output()->text(), "local answer");
    EXPECT_FALSE(card.outputArea()->isHidden());
    EXPECT_EQ(card.runButton()->text(), "Run");

    // While the next run waits, the last answer stays on screen.
    local.replyTextHeld("second answer");
    // The first run already sent a request. Waiting for one more shows that the second run has
    // reached the server while its reply is still held back.
    const qsizetype chats = local.http().requests("POST", local.chatPath()).size();
    card.runButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return local.http().requests("POST", local.chatPath()).size() > chats; }));
    EXPECT_EQ(card.output()->text(), "local answer");
    EXPECT_FALSE(card.runButton()->isEnabled());
    local.http().releaseHeld();
    ASSERT_TRUE(processEventsUntil([&] { return !state.workbenchBusy(); }));
    EXPECT_EQ(card.output()->text(), "second answer");

    // A card made again (another visit to the page) shows the same prompt and answer.
    ModelWorkbenchCard again(state, *registry);
    EXPECT_EQ(again.promptEditor()->toPlainText(), "first");
    EXPECT_EQ(again.output()->text(), "second answer");
}

TEST_F(ModelWorkbenchTest, AnalyticsAreLiveUntilRefreshOrResetFetchASnapshot)
{
    UsageAnalyticsCard card(state);
    EXPECT_EQ(card.usageText()->text(), "No usage yet. Run a task with a frontier model.");
    for (int i = 0; i < 3; ++i)
        UsageAnalytics::record("small", 8, 4);
    for (int i = 0; i < 5; ++i)
        UsageAnalytics::record("big", 40, 80);
    // Each call is rounded on its own: 8/4 characters make 2/1 tokens, times 3 calls gives 6/3,
    // and 40/80 make 10/20, times 5 gives 50/100. The totals are 3 + 5 = 8 calls, 6 + 50 = 56 in
    // and 3 + 100 = 103 out.
    const QString both = "Total: 8 calls · ~56 in / ~103 out tokens\n"
                         "• big: 5 calls · ~50/100 tok\n"
                         "• small: 3 calls · ~6/3 tok";
    EXPECT_TRUE(processEventsUntil([&] { return card.usageText()->text() == both; }));

    card.refreshButton()->click();
    UsageAnalytics::record("later", 4, 4);
    // Gives a live update the chance to arrive. The text must stay as it was, because the refresh
    // has replaced the live view with a snapshot; the next refresh picks up the ninth call.
    QCoreApplication::processEvents();
    EXPECT_EQ(card.usageText()->text(), both);
    card.refreshButton()->click();
    EXPECT_TRUE(card.usageText()->text().startsWith("Total: 9 calls"));

    card.resetButton()->click();
    EXPECT_EQ(card.usageText()->text(), "No usage yet. Run a task with a frontier model.");
    // Reset removes the stored value altogether instead of storing an empty list.
    EXPECT_FALSE(UsageAnalytics::storedRecords.isSet());
    UsageAnalytics::record("after", 4, 4);
    // Counting starts afresh after a reset: just the new record is there, with none of the nine
    // earlier calls.
    EXPECT_EQ(UsageAnalytics::load(), (QList<UsageAnalytics::Record>{{"after", 1, 1, 1}}));
}
