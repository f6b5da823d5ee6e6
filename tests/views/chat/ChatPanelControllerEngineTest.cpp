#include "support/ClosedModelRoutes.h"
#include "support/DeclaredTools.h"
#include "support/RecordingHostServices.h"
#include "support/ScopedService.h"
#include "support/ScriptedModelServer.h"
#include "support/TestHome.h"

#include "platform/UserDefaults.h"
#include "services/chat/ChatSessionStore.h"
#include "services/engine/AgentEngine.h"
#include "services/foundation/StudioPreferences.h"
#include "services/routing/ModelRegistry.h"
#include "services/tools/XcodeProjectNames.h"
#include "services/understanding/MasterTaskJobIntentReader.h"
#include "services/workspace/WorkspaceStore.h"
#include "views/chat/AgentEngineChatGateway.h"
#include "views/chat/ChatPanelController.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The controller in front of the real engine: a prompt typed into the composer reaches
// the model server with the workspace context and leaves the composer empty.
class ChatPanelControllerEngineTest : public ::testing::Test {
protected:
    // The job parser reads the intent through request understanding, as in the application.
    ScopedService<JobIntentReader> jobIntents{std::make_shared<MasterTaskJobIntentReader>()};

    void SetUp() override
    {
        closeModelRoutes();
        declareAllTools();
        // No model server elsewhere than the test's own.
        hostServices.offload = &RecordingHostServices::keepLocal;
        engine = std::make_unique<AgentEngine>(nullptr, &hostServices);
        engine->sessions().setSessionStore(&sessions);
        profile = model.profile(QStringLiteral("Panel Model"));
        registry.setProfiles({profile});
        registry.setActiveProfileID(profile.id);
        engine->setRegistry(&registry);
        savedQueueMode = StudioPreferences::shared().queueMode();
        StudioPreferences::shared().setQueueMode(QueueSendMode::afterCurrent);
        // One worker: the request runs as the one agent loop rather than a worker team.
        savedWorkerCount = StudioPreferences::shared().workerCount();
        StudioPreferences::shared().setWorkerCount(1);

        project = ToolExecutor::defaultProjectsRoot() + QStringLiteral("/ShoppingNotes");
        ASSERT_TRUE(QDir().mkpath(project));
        ASSERT_TRUE(writeTestFile(project + QStringLiteral("/notes.md"), "- milk\n- bread\n"));
        workspace.openFolder(QUrl::fromLocalFile(project), false, false);
        controller = std::make_unique<ChatPanelController>(std::make_unique<AgentEngineChatGateway>(*engine), workspace,
                                                           registry, StudioPreferences::shared());
    }

    void TearDown() override
    {
        // No run may outlive the test's server and registry.
        engine->stop();
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return engine->runs().backgroundTokens().isEmpty() && !engine->runs().foregroundBusy(); }, 10'000));
        controller.reset();
        engine.reset();
        StudioPreferences::shared().setQueueMode(savedQueueMode);
        StudioPreferences::shared().setWorkerCount(savedWorkerCount);
    }

    TestHome home;
    ScriptedModelServer model;
    ChatSessionStore sessions;
    ModelRegistry registry;
    ModelProfile profile;
    UserDefaults defaults{home.path(QStringLiteral("panel-engine-defaults.json"))};
    WorkspaceStore workspace{StudioPreferences::shared(), defaults};
    RecordingHostServices hostServices;
    std::unique_ptr<AgentEngine> engine;
    std::unique_ptr<ChatPanelController> controller;
    QString project;
    QueueSendMode savedQueueMode = QueueSendMode::afterCurrent;
    int savedWorkerCount = 1;
};

TEST_F(ChatPanelControllerEngineTest, SubmittedPromptReachesTheModelServer)
{
    model.alwaysText(QStringLiteral("Milk and bread are on the list."));
    controller->setInput(QStringLiteral("  rename the heading in notes.md to Groceries and keep the items \n"));
    ASSERT_TRUE(controller->canSend());

    controller->submit();
    EXPECT_TRUE(controller->input().isEmpty());

    ASSERT_TRUE(QTest::qWaitFor([this] { return !model.conversations().isEmpty(); }, 10'000));
    const QString prompt = QStringLiteral("rename the heading in notes.md to Groceries and keep the items");
    bool sawPrompt = false;
    for (const auto& conversation : model.conversations()) {
        for (const auto& message : conversation) {
            if (message.value(QStringLiteral("role")) == QStringLiteral("user")
                && message.value(QStringLiteral("content")).contains(prompt))
                sawPrompt = true;
        }
    }
    EXPECT_TRUE(sawPrompt);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !engine->live().isRunning(); }, 10'000));
    // The user's row is the trimmed prompt.
    bool userRow = false;
    for (const ChatMessage& message : engine->live().messages())
        userRow = userRow || (message.role == ChatMessageRole::user && message.text == prompt);
    EXPECT_TRUE(userRow);
}

} // namespace
