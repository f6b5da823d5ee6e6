/*
 * Sends requests from a fake phone and from this desk through the application's own wiring, and
 * checks their effect on the chat, the job list and the files on disk. A phone request starts as a
 * task in the fake vendor cloud, is picked up by the sync that bindChatSync sets up, and reaches
 * the agent engine, whose model is a scripted server. The request's origin travels with it and
 * decides whether applying a sandbox needs consent at this desk. Polling and runs finish in their
 * own time, so the tests wait for a condition for up to ten seconds before they check a result.
 */
#include "app/StartupWiring.h"

#include "app/AgentEngineChatGateway.h"
#include "app/AppHostServices.h"
#include "app/AppWorkspaceActions.h"
#include "app/StartedServicesFixture.h"
#include "platform/WorkPool.h"
#include "services/account/DuziveServerProfile.h"
#include "services/account/DuziveServerStore.h"
#include "services/cloud/ChatSessionServerSync.h"
#include "services/cloud/CloudProjectSync.h"
#include "services/cloud/PullToTempWorkspace.h"
#include "services/engine/AgentEngine.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/SandboxManager.h"
#include "services/foundation/StudioPreferences.h"
#include "services/projects/ProjectRegistry.h"
#include "services/routing/ModelRegistry.h"
#include "services/understanding/MasterTaskJobIntentReader.h"
#include "services/workspace/WorkspaceStore.h"
#include "support/ClosedModelRoutes.h"
#include "support/DeclaredTools.h"
#include "support/EventLoopWait.h"
#include "support/FakeVendorCloud.h"
#include "support/RunPartsSeed.h"
#include "support/ScopedService.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedModelServer.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives a marker text, so it is not mistaken for an empty file and
// shows up plainly in a failed comparison.
QByteArray remoteRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool remoteWrite(const QString& path, const QByteArray& bytes)
{
    // Creates the parent folders first, since opening a file for writing does not. A failed open
    // or a short write gives false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The application's own wiring of the engine to the chat sync and the workspace, on the
// vendor cloud fake and a scripted model, with the real clock: the phone's tasks are
// polled, opened, sent and gated as in the running program.
class RemoteTaskWiringTest : public ::testing::Test {
protected:
    // The first member, so it is in place before the engine below is built and goes away after it.
    ScopedService<JobIntentReader> jobIntents{std::make_shared<MasterTaskJobIntentReader>()};

    void SetUp() override
    {
        qunsetenv("DUZIVE_E2E_PROMPT");
        // Work left from an earlier test is stopped before the shared state it might touch is
        // reset.
        stopStartedServices();
        closeModelRoutes();
        declareAllTools();
        DuziveInstallLayout::resetForTesting();
        CloudProjectSync::shared().resetForTesting();
        // Both bases get the fake's address, so a request to either built-in server arrives at the
        // same fake.
        DuziveServerBases::lanServer.set(vendor.baseUrl());
        DuziveServerBases::cloud.set(vendor.baseUrl());
        DuziveServerStore::shared().setServers({DuziveServerProfile::builtInCloud(), DuziveServerProfile::builtInLan()});
        savedWorkerCount = StudioPreferences::shared().workerCount();
        // With one worker there is no room for a job beside a running request, which the queue
        // test relies on. The earlier value is put back in TearDown.
        StudioPreferences::shared().setWorkerCount(1);

        profile = model.profile(QStringLiteral("Remote Model"));
        registry.setProfiles({profile});
        registry.setActiveProfileID(profile.id);
        agent.setRegistry(&registry);
        actions.bindOpenProject(workspace, agent);
        actions.bindAlignWorkspaceToChat(workspace);
        StartupWiring::installProjectOpenedHook(workspace, agent);
    }

    void TearDown() override
    {
        // The order matters: first nothing new may be polled, then the engine stops, and then the
        // test waits until no background run is left and the foreground is idle. Pool work is
        // finished next, and the last event pass delivers what it posted while the fixture's
        // members still exist.
        stopStartedServices();
        agent.stop();
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return RunPartsSeed(agent.runs()).background().tokens().isEmpty() && !RunPartsSeed(agent.runs()).foreground().busy(); }, 10'000));
        WorkPool::pool()->waitForDone();
        QCoreApplication::processEvents();
        StudioPreferences::shared().setWorkerCount(savedWorkerCount);
        CloudProjectSync::shared().resetForTesting();
        DuziveInstallLayout::resetForTesting();
    }

    // The phone leaves `text` on the server; the desktop's poll takes it.
    void fromPhone(const QString& text) { vendor.addRemoteTask({{"text", text}}); }

    // The role must match too, so a reply that quotes a request does not count as the request
    // itself.
    bool chatHas(ChatMessageRole role, const QString& text) const
    {
        for (const ChatMessage& message : agent.live().messages()) {
            if (message.role == role && message.text.contains(text))
                return true;
        }
        return false;
    }

    // The program's own source ("master", one file) with a changed sandbox of it, made
    // the active one. Returns the master folder.
    QString makeSandbox()
    {
        const QString master = home.path("source/DUZIVE");
        const QString sandbox = home.path("sandbox/DUZIVE");
        // The two copies differ in content, so reading the master's file later tells whether the
        // apply has happened.
        EXPECT_TRUE(remoteWrite(master + "/main.cpp", "master"));
        EXPECT_TRUE(remoteWrite(sandbox + "/main.cpp", "sandbox"));
        qputenv("DUZIVE_SOURCE_ROOT", master.toUtf8());
        SandboxManager::setActiveSandboxPath(sandbox);
        return master;
    }

    // Returns a copy of the first job whose prompt contains the text, or nothing while there is
    // none, so it also works as a wait condition.
    std::optional<AgentJob> jobFor(const QString& prompt) const
    {
        for (const AgentJob& job : agent.live().jobs()) {
            if (job.prompt.contains(prompt))
                return job;
        }
        return std::nullopt;
    }

    TestHome home;
    FakeVendorCloud vendor{QStringLiteral("127.0.0.1")};
    ScriptedModelServer model;
    ScriptedDialogs::Scope dialogs;
    AppWorkspaceActions actions;
    AppHostServices host;
    // Receives pointers to `actions` and `host`, so both must be declared before it.
    AgentEngine agent{&actions, &host};
    WorkspaceStore workspace;
    ModelRegistry registry;
    ModelProfile profile;
    int savedWorkerCount = 1;
};

} // namespace

TEST_F(RemoteTaskWiringTest, ATaggedRequestOpensItsCloudProjectAndRunsInTheChat)
{
    vendor.addProject({"My-App", "My App", "multi", 4, {{"README.md", "# My App"}}});
    model.alwaysText(QStringLiteral("The login screen is planned."));
    StartupWiring::bindChatSync(agent, host);

    fromPhone("\U0001F4F1 [My App] build the login screen");
    // The phone mark stands before the tag, so no project is named: the request runs
    // without one. A tag at the start names it.
    fromPhone("[My App] build the login screen");

    // The tag carries the name "My App", while the folder is looked up with "My-App"; the request
    // has to get from one to the other.
    const QString folder = PullToTempWorkspace::tempFolder("My-App");
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace.rootURL().has_value(); }, 10'000));
    EXPECT_EQ(QDir::cleanPath(workspace.rootURL()->toLocalFile()), QDir::cleanPath(folder));
    EXPECT_EQ(remoteRead(folder + "/README.md"), "# My App");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.conversations().isEmpty(); }, 10'000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chatHas(ChatMessageRole::user, "build the login screen"); }, 10'000));
    EXPECT_FALSE(chatHas(ChatMessageRole::user, "[My App]"));
    bool sawPrompt = false;
    // The text may be in any recorded conversation and at any position in it, so all messages are
    // searched.
    for (const auto& conversation : model.conversations()) {
        for (const auto& message : conversation)
            sawPrompt = sawPrompt || message.value("content").contains("build the login screen");
    }
    EXPECT_TRUE(sawPrompt);
}

TEST_F(RemoteTaskWiringTest, ARemoteSandboxApplyWaitsForTheUserHereAndADeleteNeverRuns)
{
    const QString master = makeSandbox();
    const QString doomed = DuziveInstallLayout::projectsRoot() + "/Tone Generator";
    ASSERT_TRUE(remoteWrite(doomed + "/main.swift", "let tone = 1"));
    // The folder exists and is registered under the name used in the request, so the delete has a
    // real target. Otherwise the file's survival would prove nothing.
    ProjectRegistry::shared().record("Tone Generator", doomed, "project", true);
    // The model answers with text alone, so a change to the master's file comes from the program's
    // own handling of the request.
    model.alwaysText(QStringLiteral("I can't do that from here."));
    StartupWiring::bindChatSync(agent, host);

    // Declined at this desk: the master keeps every byte.
    dialogs->setDefaultQuestionAnswer(false);
    fromPhone("apply changes to master");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs->asked(ScriptedDialogs::Kind::Question).isEmpty(); }, 10'000));
    // Waits for the refusal in the chat, not just for the question: right after the question the
    // file would still be unchanged whatever the answer led to.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chatHas(ChatMessageRole::assistant, "did not allow"); }, 10'000));
    EXPECT_EQ(remoteRead(master + "/main.cpp"), "master");

    // A delete from the phone deletes nothing, whatever the answer to any question.
    dialogs->setDefaultQuestionAnswer(true);
    // Drops the question of the declined apply, so it cannot satisfy the last check of this test.
    dialogs->clearAsked();
    fromPhone("delete the tone generator app");
    ASSERT_TRUE(QTest::qWaitFor([&] { return chatHas(ChatMessageRole::user, "delete the tone generator app"); },
                                10'000));
    // The user message only shows that the request has arrived. The file can be judged once the
    // run is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !agent.live().isRunning() && !RunPartsSeed(agent.runs()).foreground().busy(); }, 10'000));
    EXPECT_EQ(remoteRead(doomed + "/main.swift"), "let tone = 1");

    // Allowed at this desk: the sandbox becomes the master.
    fromPhone("apply changes to master");
    // The default answer is still yes from the delete step, so this apply is allowed without
    // another setting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return remoteRead(master + "/main.cpp") == "sandbox"; }, 10'000));
    EXPECT_FALSE(dialogs->asked(ScriptedDialogs::Kind::Question).isEmpty());
    qunsetenv("DUZIVE_SOURCE_ROOT");
}

TEST_F(RemoteTaskWiringTest, TheSameApplyTypedHereAsksNothing)
{
    const QString master = makeSandbox();

    // Goes straight to the engine and the chat sync is not bound here, so the request counts as
    // typed at this desk.
    agent.send("apply changes to master", QString(), std::nullopt, std::nullopt, std::nullopt, false);

    // The question list is checked after the copy is done, when a question would already have been
    // recorded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return remoteRead(master + "/main.cpp") == "sandbox"; }, 10'000));
    EXPECT_TRUE(dialogs->asked(ScriptedDialogs::Kind::Question).isEmpty());
    qunsetenv("DUZIVE_SOURCE_ROOT");
}

TEST_F(RemoteTaskWiringTest, AQueuedRemoteRequestKeepsItsOriginWhenTheQueueBarSendsIt)
{
    StudioPreferences::shared().setQueueMode(QueueSendMode::afterCurrent);
    // The first reply is held back by the model server, which keeps the foreground run busy until
    // releaseHeld at the end.
    model.replyTextHeld(QStringLiteral("Busy with the first."));
    model.alwaysText(QStringLiteral("Done."));
    agent.send("write a haiku about rain", QString(), std::nullopt, std::nullopt, std::nullopt, false);
    // The sync is bound only once the run is busy; a phone request taken earlier could start at
    // once instead of being queued.
    ASSERT_TRUE(QTest::qWaitFor([&] { return RunPartsSeed(agent.runs()).foreground().busy(); }, 10'000));
    StartupWiring::bindChatSync(agent, host);

    fromPhone("publish the site");
    ASSERT_TRUE(QTest::qWaitFor([&] { return RunPartsSeed(agent.runs()).queued().hasQueuedPrompt(); }, 10'000));
    EXPECT_EQ(agent.live().queuedPrompt(), "publish the site");

    // The user presses the queue bar's send: the job still works for the phone.
    StudioPreferences::shared().setWorkerCount(3); // room for a job beside the run
    AgentEngineChatGateway gateway(agent);
    // The text is read before the next call clears it. The gateway is handed only this text and no
    // origin, so the engine itself has to remember where the queued prompt came from.
    const QString queued = agent.live().queuedPrompt();
    gateway.setQueuedPrompt(QString());
    gateway.sendQueued(queued, QString(), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return jobFor("publish the site").has_value(); }, 10'000));
    EXPECT_EQ(jobFor("publish the site")->origin, RequestOrigin::remoteTask);
    // A prompt the user queues and sends here is the user's own.
    RunPartsSeed(agent.runs()).queued().queuePrompt("tidy the notes");
    gateway.setQueuedPrompt(QString());
    gateway.sendQueued("tidy the notes", QString(), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return jobFor("tidy the notes").has_value(); }, 10'000));
    // The remote origin belongs to the one queued prompt and must not stick to the next one sent
    // the same way.
    EXPECT_EQ(jobFor("tidy the notes")->origin, RequestOrigin::typed);
    // Lets the first run receive its reply, so it does not stay open into TearDown's wait for an
    // idle engine.
    model.http().releaseHeld();
}
