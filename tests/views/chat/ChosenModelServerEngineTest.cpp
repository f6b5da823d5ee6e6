#include "ChatPanelEngineFixture.h"

#include "app/EngineViewParts.h"
#include "services/ai/AIEndpoints.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/ModelStepCaller.h"
#include "services/routing/AnsweringModel.h"
#include "services/routing/ModelAvailabilityCache.h"
#include "support/FakeModelProviders.h"
#include "views/chat/ChatPanelHeader.h"
#include "views/common/LineClampedLabel.h"

#include <QCoroTask>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// Two model servers on this machine: the presets' (the local-network host and this
// machine's Ollama port both point at it, with the presets' models) and one the user added
// in the settings, whose profile is active. The real engine runs requests; the test reads
// which server each model call reached and what the chat header says before and after.
class ChosenModelServerEngineTest : public ChatPanelEngineFixture {
protected:
    void SetUp() override
    {
        ChatPanelEngineFixture::SetUp();
        presets = std::make_unique<ScriptedModelServer>(QStringLiteral("127.0.0.1"), QStringLiteral("qwen3:14b"));
        presets->http().setReply("GET", "/api/tags", tagsOf({"qwen2.5-coder:7b", "qwen3:14b"}));
        presets->alwaysText(QStringLiteral("Answered by the presets' server."));
        presetsPort = presets->http().port();
        UserDefaults& standard = UserDefaults::standard();
        standard.setString(QLatin1String(AIClient::EndpointKeys::lanHost), QStringLiteral("127.0.0.1"));
        standard.setInteger(QLatin1String(AIClient::EndpointKeys::lanOllamaPort), presetsPort);
        standard.setInteger(QLatin1String(AIClient::EndpointKeys::localOllamaPort), presetsPort);
        AIClient::installPresetEndpoints();

        chosen.alwaysText(QStringLiteral("Answered by the chosen server."));
        gemma = chosen.profile(QStringLiteral("gemma-local:2b"));
        QList<ModelProfile> profiles = ModelProfile::allPresets();
        profiles.append(gemma);
        registry.setProfiles(profiles);
        registry.setActive(gemma.id);
        registry.setAgentMode(AgentMode::fast);
        registry.save();
        // An availability answer of its own: the shared one may still hold another
        // test's profiles.
        registry.setAvailabilityCache(&availability);
        savedAuto = StudioPreferences::shared().autoModelRoute();
        savedUseAll = StudioPreferences::shared().useAllModelsEnabled();
        StudioPreferences::shared().setAutoModelRoute(false);
        StudioPreferences::shared().setUseAllModelsEnabled(false);

        const QString project = ToolExecutor::defaultProjectsRoot() + QStringLiteral("/ShoppingNotes");
        ASSERT_TRUE(QDir().mkpath(project));
        ASSERT_TRUE(writeTestFile(project + QStringLiteral("/notes.md"), "- milk\n- bread\n"));
        workspace.openFolder(QUrl::fromLocalFile(project), false, false);
        makeController();
        parts = std::make_unique<AgentViewParts>(EngineViewParts::of(*engine));
        header = std::make_unique<ChatPanelHeader>(parts->live, parts->runs, parts->sessions, workspace, registry);
    }

    void TearDown() override
    {
        header.reset();
        ChatPanelEngineFixture::TearDown();
        StudioPreferences::shared().setAutoModelRoute(savedAuto);
        StudioPreferences::shared().setUseAllModelsEnabled(savedUseAll);
    }

    static FakeHttpServer::Reply tagsOf(const QStringList& names)
    {
        QJsonArray models;
        for (const QString& name : names)
            models.append(QJsonObject{{QStringLiteral("name"), name}});
        return FakeHttpServer::json(QJsonDocument(QJsonObject{{QStringLiteral("models"), models}}).toJson());
    }

    // The models named by the chat requests a server received.
    static QStringList modelsAsked(FakeHttpServer& server)
    {
        QStringList models;
        for (const FakeHttpServer::RecordedRequest& request : server.requests("POST", "/api/chat"))
            models.append(FakeModelProviders::bodyOf(request).value(QStringLiteral("model")).toString());
        return models;
    }

    // One request typed into the composer, to its end.
    void send(const QString& text)
    {
        controller->setInput(text);
        ASSERT_TRUE(controller->canSend());
        controller->submit();
        ASSERT_TRUE(QTest::qWaitFor([this] { return engine->live().isRunning() || !engine->live().messages().isEmpty(); },
                                    10'000));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !engine->live().isRunning(); }, 20'000));
    }

    QString subtitle() const { return header->subtitleLabel()->text(); }
    QString server(int port) const { return QStringLiteral("127.0.0.1:") + QString::number(port); }
    QString chosenServer() { return server(chosen.http().port()); }

    bool thoughtMentions(const QString& text) const
    {
        for (const AgentThoughtEntry& entry : engine->live().thoughtLog()) {
            if (entry.text.contains(text))
                return true;
        }
        return false;
    }

    bool chatRowMentions(const QString& text) const
    {
        for (const ChatMessage& message : engine->live().messages()) {
            if (message.text.contains(text))
                return true;
        }
        return false;
    }

    ScriptedModelServer chosen{QStringLiteral("127.0.0.1"), QStringLiteral("gemma-local:2b")};
    std::unique_ptr<ScriptedModelServer> presets;
    int presetsPort = 0;
    ModelProfile gemma;
    ModelAvailabilityCache availability;
    bool savedAuto = false;
    bool savedUseAll = false;
    std::unique_ptr<AgentViewParts> parts;
    std::unique_ptr<ChatPanelHeader> header;
};

TEST_F(ChosenModelServerEngineTest, EveryCallGoesToTheChosenServerAndTheHeaderSaysSo)
{
    EXPECT_EQ(subtitle(), QStringLiteral("gemma-local:2b · ") + chosenServer());

    send(QStringLiteral("rename the heading in notes.md to Groceries and keep the items"));
    send(QStringLiteral("now add eggs to notes.md under the heading"));

    EXPECT_FALSE(modelsAsked(chosen.http()).isEmpty());
    for (const QString& model : modelsAsked(chosen.http()))
        EXPECT_EQ(model, QStringLiteral("gemma-local:2b"));
    EXPECT_TRUE(modelsAsked(presets->http()).isEmpty()) << modelsAsked(presets->http()).join(", ").toStdString();

    EXPECT_EQ(subtitle(), QStringLiteral("gemma-local:2b answered by ") + chosenServer());
    // The jobs' rows name the model and server called, not the profile's name alone.
    EXPECT_TRUE(chatRowMentions(QStringLiteral("calling model (gemma-local:2b @ ") + chosenServer() + ")"));

    // After a restart: a fresh registry reading the same defaults keeps the choice.
    ModelRegistry restarted;
    restarted.setAvailabilityCache(&availability);
    EXPECT_EQ(restarted.activeProfileID(), gemma.id);
    engine->setRegistry(&restarted);
    chosen.http().clearRequests();
    send(QStringLiteral("now add butter to notes.md under the heading"));
    EXPECT_FALSE(modelsAsked(chosen.http()).isEmpty());
    EXPECT_TRUE(modelsAsked(presets->http()).isEmpty());
    engine->setRegistry(&registry);
}

// MAX Mode sends a step to a preset: the header says so before the call and names what
// answered after it; with the presets' server gone, the chosen server still answers.
TEST_F(ChosenModelServerEngineTest, MaxModeNamesThePresetAndFallsBackToTheChosenServer)
{
    registry.setAgentMode(AgentMode::max);
    const QString presetsServer = server(presetsPort);
    const QString prompt = QStringLiteral("write a haiku about bread");
    const ModelProfile routed = registry.profileForTask(prompt, false, AgentMode::max);
    ASSERT_EQ(routed.id, ModelProfile::composerFast().id);
    EXPECT_EQ(subtitle(), QStringLiteral("MAX Mode → Dirodovo 2.5 Zuvo: ") + AnsweringModel::route(routed));
    EXPECT_TRUE(subtitle().contains(QStringLiteral("qwen3:14b · ") + presetsServer)) << subtitle().toStdString();
    QString answer = QCoro::waitFor(engine->agentLoop().runLoop(prompt, std::nullopt, AgentMode::max, routed));
    EXPECT_EQ(answer, QStringLiteral("Answered by the presets' server."));
    // The preset's own model, on its own server: the one the header named.
    EXPECT_EQ(modelsAsked(presets->http()).value(0), QStringLiteral("qwen3:14b"));
    EXPECT_EQ(subtitle(), QStringLiteral("qwen3:14b answered by ") + presetsServer);

    // The presets' server goes away; the step does not fail while the chosen one answers.
    presets.reset();
    answer = QCoro::waitFor(engine->agentLoop().runLoop(prompt, std::nullopt, AgentMode::max, routed));
    EXPECT_EQ(answer, QStringLiteral("Answered by the chosen server."));
    EXPECT_TRUE(thoughtMentions(QStringLiteral("did not answer — asking gemma-local:2b @ ") + chosenServer()));
    EXPECT_EQ(subtitle(), QStringLiteral("gemma-local:2b answered by ") + chosenServer()
                              + QStringLiteral(" · next asks MAX Mode → qwen3:14b @ ") + presetsServer);
}

// The chosen server down, and nothing else up: the step's failure names it, and the
// choice stays.
TEST_F(ChosenModelServerEngineTest, AChosenServerThatIsDownIsNamed)
{
    presets.reset();
    ModelProfile downProfile = gemma;
    {
        FakeHttpServer closed;
        downProfile.baseURL = closed.baseUrl();
    }
    registry.updateProfile(downProfile);
    const AIMessages messages{{{"role", "user"}, {"content", "write a haiku about bread"}}};
    const ModelStepOutcome outcome = QCoro::waitFor(engine->agentLoop().modelStep().callModelWithAllModelsFallback(
        registry.activeProfile(), AgentMode::fast, messages, 60, QStringLiteral("write a haiku about bread")));
    const auto* error = std::get_if<AIClientError>(&outcome);
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->description.startsWith(QStringLiteral("All AI endpoints failed (Ollama gemma-local:2b @ ")
                                              + downProfile.baseURL + QStringLiteral(": cannot connect to server")))
        << error->description.toStdString();
    EXPECT_EQ(registry.activeProfileID(), gemma.id);
    EXPECT_EQ(registry.activeProfile().baseURL, downProfile.baseURL);
}

} // namespace
