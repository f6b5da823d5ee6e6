#include "ModelsPageFixture.h"

#include "services/ai/LocalOllamaStore.h"
#include "services/foundation/StudioLog.h"
#include "support/FakeModelProviders.h"
#include "theme/StudioTheme.h"
#include "views/settings/FrontierProviderCard.h"
#include "views/settings/ModelWorkbenchCard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <optional>

namespace {

using FrontierProviderCardTest = ModelsPageFixture;

QString waitForTestLine(const FrontierProviderCard& card)
{
    processEventsUntil([&] { return card.testLine()->text() != QStringLiteral("Testing…"); });
    return card.testLine()->text();
}

} // namespace

TEST_F(FrontierProviderCardTest, AFreshInstallShowsAnthropicOffWithoutKey)
{
    FrontierProviderCard card(state);
    EXPECT_EQ(card.providerPicker()->currentText(), "Anthropic (Claude — paid)");
    EXPECT_FALSE(card.enabledSwitch()->isChecked());
    EXPECT_EQ(card.keyField()->text(), "");
    EXPECT_EQ(card.keyField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(card.modelField()->placeholderText(), "Model (claude-3-5-sonnet-latest)");
    EXPECT_FALSE(card.testButton()->isEnabled());
    EXPECT_TRUE(card.customBaseField()->isHidden());
    EXPECT_EQ(card.keyHint()->text(), "console.anthropic.com/settings/keys → API Keys (paid)");
    EXPECT_EQ(card.advisorLine()->text(), "Advisor uses claude-3-5-sonnet-latest to plan, then "
                                          "claude-3-5-haiku-latest to execute — near top quality on the free tier.");
    EXPECT_EQ(card.statusLine()->text(), "Frontier model OFF — using local Ollama (limited quality).");
    EXPECT_TRUE(card.testLine()->isHidden());
    // Nothing was written just by showing the card.
    EXPECT_FALSE(FrontierModelStore::Settings::provider.isSet());
}

// The card shows Anthropic for a provider never stored, the model client reads it as
// Gemini: the key typed on a fresh install must reach the provider on screen.
TEST_F(FrontierProviderCardTest, AKeyTypedOnAFreshInstallGoesToAnthropicNeverGemini)
{
    anthropic.setReply("POST", "/v1/messages", FakeModelProviders::anthropicText("Hello there"));
    gemini.setReply("POST", "/v1beta/openai/chat/completions", FakeModelProviders::openAIText("wrong"));
    FrontierProviderCard card(state);
    type(card.keyField(), "sk-ant-fresh");
    EXPECT_EQ(FrontierModelStore::Settings::provider.value(), "anthropic");
    EXPECT_EQ(FrontierModelStore::provider(), FrontierProvider::anthropic);
    card.enabledSwitch()->click();
    EXPECT_TRUE(FrontierModelStore::Settings::enabled.value());
    EXPECT_EQ(card.statusLine()->text(), "Frontier ON — Anthropic (Claude — paid) · claude-3-5-sonnet-latest");

    ModelWorkbenchCard workbench(state, *registry);
    workbench.promptEditor()->setPlainText("Say hello");
    workbench.runButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !state.workbenchBusy(); }));
    EXPECT_EQ(state.workbenchOutput(), "Hello there");
    const auto sent = anthropic.requests("POST", "/v1/messages");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].header("x-api-key"), "sk-ant-fresh");
    EXPECT_TRUE(gemini.requests().isEmpty());
    EXPECT_TRUE(frontierKeyStored("sk-ant-fresh"));
}

TEST_F(FrontierProviderCardTest, EachWriteOfTheCardStoresTheShownProviderFirstButKeepsAStoredOne)
{
    struct Case {
        const char* name;
        std::function<void(FrontierProviderCard&)> write;
    };
    const QList<Case> cases{
        {"switch", [](FrontierProviderCard& c) { c.enabledSwitch()->click(); }},
        {"model", [](FrontierProviderCard& c) { type(c.modelField(), "m"); }},
        {"fast mode", [](FrontierProviderCard& c) { c.fastModeSwitch()->click(); }},
        {"advisor", [](FrontierProviderCard& c) { c.advisorSwitch()->click(); }},
        {"local advisor", [](FrontierProviderCard& c) { c.localAdvisorSwitch()->click(); }},
        {"direct build", [](FrontierProviderCard& c) { c.directBuildSwitch()->click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrontierModelStore::Settings::provider.remove();
        {
            FrontierProviderCard card(state);
            c.write(card);
        }
        EXPECT_EQ(FrontierModelStore::Settings::provider.stored(), std::optional<QString>("anthropic"));

        FrontierModelStore::Settings::provider.set("groq");
        {
            FrontierProviderCard card(state);
            c.write(card);
        }
        EXPECT_EQ(FrontierModelStore::Settings::provider.value(), "groq");
    }
}

TEST_F(FrontierProviderCardTest, TheProviderPickerChangesHintLabelsAndTheBaseField)
{
    FrontierProviderCard card(state);
    card.providerPicker()->setCurrentIndex(0);
    Q_EMIT card.providerPicker()->activated(0);
    EXPECT_EQ(FrontierModelStore::Settings::provider.value(), "gemini");
    EXPECT_EQ(card.modelField()->placeholderText(), "Model (gemini-2.0-flash)");
    EXPECT_TRUE(card.keyHint()->text().startsWith("Free key: "));
    EXPECT_EQ(card.keyHint()->palette().color(QPalette::WindowText), StudioTheme::systemGreen());
    EXPECT_TRUE(card.customBaseField()->isHidden());

    const int custom = card.providerPicker()->findData("custom");
    card.providerPicker()->setCurrentIndex(custom);
    Q_EMIT card.providerPicker()->activated(custom);
    EXPECT_FALSE(card.customBaseField()->isHidden());
    EXPECT_EQ(card.keyHint()->text(), "Your own OpenAI-compatible server URL + key");
    EXPECT_EQ(card.keyHint()->palette().color(QPalette::WindowText), StudioTheme::secondaryText());
    EXPECT_EQ(card.modelField()->placeholderText(), "Model (model-name)");
    type(card.modelField(), "my-model");
    // The label always names the default, whatever is typed.
    EXPECT_EQ(card.modelField()->placeholderText(), "Model (model-name)");

    // A stored text that names no provider: no selection, and Anthropic everywhere else.
    FrontierModelStore::Settings::provider.set("bogus");
    EXPECT_EQ(card.providerPicker()->currentIndex(), -1);
    EXPECT_EQ(card.modelField()->placeholderText(), "Model (claude-3-5-sonnet-latest)");
    EXPECT_TRUE(card.customBaseField()->isHidden());
}

TEST_F(FrontierProviderCardTest, TheStatusLineFollowsTheStoreAndTurnsGreenWhenOn)
{
    FrontierProviderCard card(state);
    card.enabledSwitch()->click();
    EXPECT_EQ(card.statusLine()->text(), "Frontier ON but no API key set.");
    EXPECT_EQ(card.statusLine()->palette().color(QPalette::WindowText), StudioTheme::systemGreen());
    FrontierModelStore::Settings::provider.set("custom");
    type(card.keyField(), "k");
    EXPECT_EQ(card.statusLine()->text(), "Frontier ON but base URL missing (set Custom URL).");
    type(card.customBaseField(), "http://127.0.0.1:9/v1");
    EXPECT_EQ(card.statusLine()->text(), "Frontier ON — Custom OpenAI-compatible · model-name");
    card.enabledSwitch()->click();
    EXPECT_EQ(card.statusLine()->palette().color(QPalette::WindowText), StudioTheme::secondaryText());
    EXPECT_TRUE(frontierKeyStored("k"));
}

TEST_F(FrontierProviderCardTest, LocalSwitchesReadOnWhileUnwrittenAndWriteTheirKeys)
{
    FrontierProviderCard card(state);
    EXPECT_TRUE(card.localAdvisorSwitch()->isChecked());
    EXPECT_TRUE(card.directBuildSwitch()->isChecked());
    EXPECT_TRUE(card.localSummary()->text().contains("Advisor ON (deepseek-r1:14b → qwen2.5-coder:7b)"));
    EXPECT_TRUE(card.localSummary()->text().endsWith(" · step timeout 3600s"));

    card.localAdvisorSwitch()->click();
    EXPECT_EQ(LocalOllamaStore::Settings::advisorEnabled.stored(), std::optional<bool>(false));
    EXPECT_FALSE(LocalOllamaStore::advisorEnabled());
    EXPECT_TRUE(card.localSummary()->text().contains(" · Advisor OFF · "));
    card.directBuildSwitch()->click();
    EXPECT_EQ(LocalOllamaStore::Settings::aiDirectBuild.stored(), std::optional<bool>(false));
}

TEST_F(FrontierProviderCardTest, TheKeyTestReportsWhatTheProviderAnswered)
{
    FakeHttpServer custom;
    const QString longReply(100, QLatin1Char('x'));
    struct Case {
        const char* name;
        std::optional<QString> provider; // none: never stored
        QString customBase;
        QString model;
        std::function<void()> script;
        FakeHttpServer* server; // where the request must arrive; none: no request at all
        QString path;
        QString expected;
        bool prefixOnly = false;
    };
    const QList<Case> cases{
        {"anthropic ok", std::nullopt, {}, {},
         [&] { anthropic.setReply("POST", "/v1/messages", FakeModelProviders::anthropicText("OK")); }, &anthropic,
         "/v1/messages", "✅ Connected — claude-3-5-sonnet-latest replied: OK"},
        {"anthropic 401", "anthropic", {}, {},
         [&] { anthropic.setReply("POST", "/v1/messages", FakeModelProviders::errorReply(401, "bad key")); },
         &anthropic, "/v1/messages", "Failed: Anthropic HTTP 401", true},
        {"unknown provider tests anthropic", "bogus", {}, {},
         [&] { anthropic.setReply("POST", "/v1/messages", FakeModelProviders::anthropicText(" OK \n")); }, &anthropic,
         "/v1/messages", "✅ Connected — claude-3-5-sonnet-latest replied: OK"},
        {"gemini 500", "gemini", {}, "gemini-x",
         [&] {
             gemini.setReply("POST", "/v1beta/openai/chat/completions", FakeModelProviders::errorReply(500, "down"));
         },
         &gemini, "/v1beta/openai/chat/completions", "Failed: OpenAI HTTP 500", true},
        {"long reply is cut", "custom", custom.baseUrl() + "/v1", " spaced ",
         [&] { custom.setReply("POST", "/v1/chat/completions", FakeModelProviders::openAIText(longReply)); }, &custom,
         "/v1/chat/completions", "✅ Connected —  spaced  replied: " + longReply.left(60)},
        {"blank reply", "custom", custom.baseUrl() + "/v1", {},
         [&] { custom.setReply("POST", "/v1/chat/completions", FakeModelProviders::openAIText("   ")); }, &custom,
         "/v1/chat/completions", "✅ Connected — model-name replied: (tool/empty)"},
        {"refused", "custom", "http://127.0.0.1:9/v1", {}, [] {}, nullptr, {}, "Failed: ", true},
        {"bad url", "custom", "not a url", {}, [] {}, nullptr, {}, "Failed: Bad URL"},
        {"no base url", "custom", {}, {}, [] {}, nullptr, {}, "Set a base URL first."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (FakeHttpServer* server : {&anthropic, &gemini, &custom})
            server->clearRequests();
        if (c.provider)
            FrontierModelStore::Settings::provider.set(*c.provider);
        else
            FrontierModelStore::Settings::provider.remove();
        FrontierModelStore::Settings::customBaseURL.set(c.customBase);
        FrontierModelStore::Settings::model.set(c.model);
        c.script();

        FrontierProviderCard card(state);
        type(card.keyField(), "sk-typed");
        ASSERT_TRUE(card.testButton()->isEnabled());
        card.testButton()->click();
        EXPECT_EQ(card.testLine()->text(), "Testing…");
        const QString line = waitForTestLine(card);
        if (c.prefixOnly)
            EXPECT_TRUE(line.startsWith(c.expected)) << line.toStdString();
        else
            EXPECT_EQ(line, c.expected);

        int received = 0;
        for (FakeHttpServer* server : {&anthropic, &gemini, &custom})
            received += int(server->requests().size());
        if (!c.server) {
            EXPECT_EQ(received, 0);
            continue;
        }
        ASSERT_EQ(received, 1);
        const auto sent = c.server->requests("POST", c.path);
        ASSERT_EQ(sent.size(), 1);
        const QJsonObject body = FakeModelProviders::bodyOf(sent[0]);
        const QJsonArray messages = body.value("messages").toArray();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0].toObject().value("content").toString(), "Reply with exactly: OK");
        EXPECT_FALSE(body.contains("tools"));
        if (c.server == &anthropic)
            EXPECT_EQ(sent[0].header("x-api-key"), "sk-typed");
        else
            EXPECT_EQ(sent[0].header("Authorization"), "Bearer sk-typed");
        // The model as typed, untrimmed, else the provider's default.
        const QString expectedModel = c.model.isEmpty()
            ? FrontierProviders::defaultModel(frontierProviderFromRaw(c.provider.value_or("anthropic"))
                                                  .value_or(FrontierProvider::anthropic))
            : c.model;
        EXPECT_EQ(body.value("model").toString(), expectedModel);
    }
    EXPECT_TRUE(frontierKeyStored("sk-typed"));
}

TEST_F(FrontierProviderCardTest, AKeyTestKeepsItsProviderAndTheLastToFinishWins)
{
    FakeHttpServer::Reply held = FakeModelProviders::anthropicText("first");
    held.held = true;
    anthropic.enqueue("POST", "/v1/messages", held);
    anthropic.setReply("POST", "/v1/messages", FakeModelProviders::anthropicText("second"));
    FrontierModelStore::Settings::provider.set("anthropic");
    FrontierProviderCard card(state);
    type(card.keyField(), "sk-1");
    card.testButton()->click();
    ASSERT_TRUE(anthropic.waitForRequests(1));

    // The picker moves on; the running test stays with Anthropic.
    FrontierModelStore::Settings::provider.set("gemini");
    FrontierModelStore::Settings::provider.set("anthropic");
    card.testButton()->click();
    EXPECT_EQ(waitForTestLine(card), "✅ Connected — claude-3-5-sonnet-latest replied: second");
    FrontierModelStore::Settings::provider.set("gemini");
    anthropic.releaseHeld();
    EXPECT_TRUE(processEventsUntil([&] { return card.testLine()->text().endsWith("first"); }));
    EXPECT_EQ(card.testLine()->text(), "✅ Connected — claude-3-5-sonnet-latest replied: first");
    EXPECT_TRUE(gemini.requests().isEmpty());
    EXPECT_TRUE(frontierKeyStored("sk-1"));
}

TEST_F(FrontierProviderCardTest, TheKeyStaysOutOfTheDefaultsTheLogAndTheScreen)
{
    StudioLog::clear();
    anthropic.setReply("POST", "/v1/messages", FakeModelProviders::errorReply(401, "no"));
    const QString key = QStringLiteral("sk-secret-4711");
    {
        FrontierProviderCard card(state);
        type(card.keyField(), key);
        card.testButton()->click();
        waitForTestLine(card);
        EXPECT_NE(card.keyField()->displayText(), key);
        for (const QLabel* label : card.findChildren<QLabel*>())
            EXPECT_FALSE(label->text().contains(key)) << label->text().toStdString();
    }
    ASSERT_TRUE(frontierKeyStored(key));
    EXPECT_FALSE(defaultsBytes().contains(key.toUtf8()));
    EXPECT_FALSE(StudioLog::recentText(500).contains(key));

    // A card opened later shows the stored key from the secret store, masked.
    FrontierProviderCard reopened(state);
    EXPECT_TRUE(processEventsUntil([&] { return reopened.keyField()->text() == key; }));
    EXPECT_TRUE(reopened.testButton()->isEnabled());
}
