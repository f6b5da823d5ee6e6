#pragma once

#include "support/ClosedModelRoutes.h"
#include "support/DeclaredTools.h"
#include "support/EventLoopWait.h"
#include "support/RecordingHostServices.h"
#include "support/RunPartsSeed.h"
#include "support/ScopedService.h"
#include "support/ScriptedModelServer.h"
#include "support/TestHome.h"

#include "app/AgentEngineChatGateway.h"
#include "platform/UserDefaults.h"
#include "services/chat/ChatSessionStore.h"
#include "services/engine/AgentEngine.h"
#include "services/foundation/StudioPreferences.h"
#include "services/routing/ModelRegistry.h"
#include "services/understanding/MasterTaskJobIntentReader.h"
#include "services/workspace/WorkspaceStore.h"
#include "views/chat/ChatPanelController.h"
#include "services/tools/XcodeProjectNames.h"

#include <QDir>

#include <gtest/gtest.h>
#include <memory>

// The chat panel's controller in front of the real engine, whose only model is the
// test's scripted server. One worker and after-current queueing unless a test says
// otherwise; no run outlives the test.
class ChatPanelEngineFixture : public ::testing::Test {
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
        // One worker: a request runs as the one agent loop rather than a worker team.
        savedWorkerCount = StudioPreferences::shared().workerCount();
        StudioPreferences::shared().setWorkerCount(1);
    }

    // A small notes project under the projects folder, opened in the workspace; then the
    // controller. Returns the project's folder.
    QString openNotesProjectAndMakeController()
    {
        const QString folder = ToolExecutor::defaultProjectsRoot() + QStringLiteral("/ShoppingNotes");
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(writeTestFile(folder + QStringLiteral("/notes.md"), "- milk\n- bread\n"));
        workspace.openFolder(QUrl::fromLocalFile(folder), false, false);
        makeController();
        return folder;
    }

    // After the test's own set-up (a workspace folder it opens, say).
    void makeController()
    {
        controller = std::make_unique<ChatPanelController>(std::make_unique<AgentEngineChatGateway>(*engine), workspace,
                                                           registry, StudioPreferences::shared());
    }

    void TearDown() override
    {
        engine->stop();
        EXPECT_TRUE(processEventsUntil(
            [this] { return RunPartsSeed(engine->runs()).background().tokens().isEmpty() && !RunPartsSeed(engine->runs()).foreground().busy(); }));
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
    QueueSendMode savedQueueMode = QueueSendMode::afterCurrent;
    int savedWorkerCount = 1;
};
