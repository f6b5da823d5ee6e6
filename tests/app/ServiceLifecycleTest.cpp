#include "app/ServiceLifecycle.h"

#include "app/AppHostServices.h"
#include "app/AppWorkspaceActions.h"
#include "app/StartedServicesFixture.h"
#include "platform/WorkPool.h"
#include "services/ai/GPUIdleCoordinator.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/account/AutoUpdateService.h"
#include "services/cloud/ChatSessionServerSync.h"
#include "services/cloud/DesktopWakeMonitor.h"
#include "services/cloud/LiveScreenPublisher.h"
#include "services/cloud/PairingCodeManager.h"
#include "services/engine/AgentEngine.h"
#include "services/media/MediaStore.h"
#include "services/resources/ResourceStabilityMonitor.h"
#include "services/resources/ResourceThrottleMonitor.h"
#include "services/routing/ModelRegistry.h"
#include "services/workspace/WorkspaceStore.h"
#include "support/TestClock.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using Stage = ServiceLifecycle::Stage;

QStringList lifecycleStartsOf(Stage stage)
{
    QStringList names;
    for (const ServiceLifecycle::Entry& entry : ServiceLifecycle::table()) {
        if (entry.stage == stage && entry.start)
            names << entry.name;
    }
    return names;
}

} // namespace

// Walked forward, every stage starts its services in the order start-up runs them.
TEST(ServiceLifecycleTest, EachStageStartsItsServicesInStartUpOrder)
{
    const QList<std::pair<Stage, QStringList>> stages = {
        {Stage::common, {"headless alerts", "service wiring", "account session"}},
        {Stage::beforeWindows,
         {"text rules", "widget dialogs", "remote-work question", "install layout", "desktop wake", "remote-task polling"}},
        {Stage::engineCreated, {"engine hooks"}},
        {Stage::rootShown, {"model registry", "chat sync", "engine for the shutdown"}},
        {Stage::mainWorkspaceShown,
         {"model registry",
          "chat sync",
          "engine for the shutdown",
          "project-opened hook",
          "open-media hook",
          "align hook",
          "vault settings page",
          "chats outside the workspace pruned",
          "sub-project list",
          "known projects",
          "chats panel",
          "restart resume",
          "chat restored",
          "project registry refresh",
          "background pull",
          "file-mutated hook",
          "open-project hook",
          "media hook",
          "browser hook",
          "canvas hook",
          "terminal hook",
          "repositories hook",
          "distribution notifications",
          "restart notifications",
          "workspace hooks",
          "end-to-end prompt"}},
        {Stage::rootFirstFrame,
         {"pairing-code rotation", "companion bridge", "live-screen timer", "model availability",
          "command folders of ended runs"}},
        {Stage::mainWorkspaceFirstFrame,
         {"crash leftovers", "memory-stability monitor", "update check", "wake poll", "GPU idle loop",
          "CPU throttle monitor"}},
    };
    for (const auto& [stage, names] : stages)
        EXPECT_EQ(lifecycleStartsOf(stage), names) << "stage " << static_cast<int>(stage);
}

// Walked backwards, the stops are the process manager's orderly shutdown: what could
// start more work first, then the chat saved and the models unloaded, then the children,
// the chat files and the defaults last.
TEST(ServiceLifecycleTest, ShutdownWalksTheTableBackwardsThroughTheStops)
{
    QStringList names;
    for (const DuziveProcessManager::Step& step : DuziveProcessManager::standardSteps())
        names << step.name;
    EXPECT_EQ(names, (QStringList{"GPU idle loop", "agent stopped", "agent chat saved", "wake poll",
                                  "live-screen timer", "memory-pressure timer", "CPU throttle loop",
                                  "pairing-code rotation", "chat sync", "sub-project run", "Windows run",
                                  "tunnel and companion bridge", "interactive shells", "model unload", "registered children",
                                  "direct children", "child Ollama servers", "leftover helpers", "chat files",
                                  "user defaults"}));
}

namespace {

// The root's and the main workspace's stages run on fake cloud servers and a driven
// clock, then the standard shutdown: what the starts left running, the stops end.
using ServiceLifecycleRunTest = StartedServicesFixture;

TEST_F(ServiceLifecycleRunTest, WhatTheStagesStartTheShutdownStops)
{
    AppWorkspaceActions actions;
    AppHostServices host;
    AgentEngine agent(&actions, &host);
    WorkspaceStore workspace;
    MediaStore media;
    ModelRegistry registry;
    ServiceLifecycle::Context context;
    context.agent = &agent;
    context.workspace = &workspace;
    context.registry = &registry;
    context.media = &media;
    context.workspaceActions = &actions;
    context.hostServices = &host;

    ServiceLifecycle::start(Stage::rootShown, context);
    // The root alone binds the engine; pairing and the live screen wait for its first
    // frame, and the workspace's monitors for the workspace.
    EXPECT_EQ(agent.registry(), &registry);
    EXPECT_EQ(DuziveProcessManager::shared().agent(), &agent);
    EXPECT_TRUE(ChatSessionServerSync::shared().isPollingRemoteTasks());
    EXPECT_FALSE(PairingCodeManager::shared().isRotating());
    EXPECT_FALSE(LiveScreenPublisher::shared().isPolling());
    ServiceLifecycle::start(Stage::rootFirstFrame, context);
    EXPECT_TRUE(PairingCodeManager::shared().isRotating());
    EXPECT_TRUE(LiveScreenPublisher::shared().isPolling());
    EXPECT_FALSE(DesktopWakeMonitor::shared().isPolling());

    ServiceLifecycle::start(Stage::mainWorkspaceShown, context);
    EXPECT_TRUE(static_cast<bool>(workspace.onProjectOpened));
    ServiceLifecycle::start(Stage::mainWorkspaceFirstFrame, context);
    EXPECT_FALSE(DesktopWakeMonitor::shared().isPolling()) << "waking from the phone is off by default";
    DesktopWakeMonitor::wakeFromPhoneSetting.set(true);
    EXPECT_TRUE(DesktopWakeMonitor::shared().isPolling());

    // The chat open at the quit is saved by the shutdown and on disk when it returns.
    agent.sessions().ensureChatSession(std::nullopt);
    agent.sessions().appendChatMessage(ChatMessageRole::user, QStringLiteral("see you tomorrow"));
    const QUuid session = *agent.live().currentSessionID();

    DuziveProcessManager manager(DuziveProcessManager::standardSteps());
    manager.setKillGrace(std::chrono::milliseconds(0));
    manager.setAgent(&agent);
    manager.shutdownAll(QStringLiteral("applicationWillTerminate"));

    EXPECT_TRUE(manager.shutdownCompleted());
    QFile chat(ChatSessionFiles::messageFilePath(session));
    ASSERT_TRUE(chat.open(QIODevice::ReadOnly));
    EXPECT_TRUE(chat.readAll().contains("see you tomorrow"));
    EXPECT_FALSE(ChatSessionServerSync::shared().isPollingRemoteTasks());
    EXPECT_FALSE(PairingCodeManager::shared().isRotating());
    EXPECT_FALSE(LiveScreenPublisher::shared().isPolling());
    EXPECT_FALSE(DesktopWakeMonitor::shared().isPolling());
}

} // namespace
