#include "app/StartupWiring.h"
#include "services/resources/ResourceStabilityMonitor.h"
#include "services/resources/ResourceThrottleMonitor.h"

#include "app/AppHostServices.h"
#include "app/AppWorkspaceActions.h"
#include "app/StartedServicesFixture.h"
#include "app/ServiceWiring.h"
#include "platform/LoginAgent.h"
#include "platform/PlatformPaths.h"
#include "platform/WorkPool.h"
#include "services/ai/GPUIdleCoordinator.h"
#include "services/account/AutoUpdateService.h"
#include "services/cloud/ChatSessionServerSync.h"
#include "services/cloud/DesktopWakeMonitor.h"
#include "services/cloud/LiveScreenPublisher.h"
#include "services/cloud/PairingCodeManager.h"
#include "services/engine/AgentEngine.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/media/MediaStore.h"
#include "services/projects/SubProjectStore.h"
#include "services/routing/ModelRegistry.h"
#include "services/workspace/WorkspaceStore.h"
#include "support/EventLoopWait.h"
#include "support/RunPartsSeed.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The whole wiring once, on fake cloud servers and a driven clock, without an install:
// every request of the engine reaches the workspace, the sync is bound, the monitors run.
using StartupWiringTest = StartedServicesFixture;

// What the main window's wiring joins up.
struct WiredParts {
    AppWorkspaceActions actions;
    AppHostServices host;
    AgentEngine agent{&actions, &host};
    WorkspaceStore workspace;
    MediaStore media;
    ModelRegistry registry;

    void wire() { StartupWiring::wireMainWorkspace(workspace, agent, registry, media, actions, host); }
};

TEST_F(StartupWiringTest, WithoutAnInstallEveryStepButTheSubProjectRefreshRuns)
{
    const SubProjectEntry kept{QStringLiteral("Kept"), testHome.path("gone/Kept"), QStringLiteral("apple_app"),
                               QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC)};
    SubProjectStore::shared().setSubProjects({kept});
    WiredParts parts;
    AppWorkspaceActions& actions = parts.actions;
    AppHostServices& host = parts.host;
    AgentEngine& agent = parts.agent;
    WorkspaceStore& workspace = parts.workspace;
    ModelRegistry& registry = parts.registry;
    // Before the wiring the engine's pushes reach nothing.
    ChatSessionServerSync::shared().stopIfNeeded();
    host.schedulePush();
    EXPECT_FALSE(ChatSessionServerSync::shared().hasPendingPush());

    parts.wire();

    EXPECT_TRUE(workspace.onProjectOpened && workspace.onOpenMedia);
    EXPECT_EQ(agent.registry(), &registry);
    EXPECT_TRUE(ChatSessionServerSync::shared().isBound());
    EXPECT_TRUE(ChatSessionServerSync::shared().isPollingRemoteTasks());
    // Waking from the phone is off until the user turns it on: no wake poll, and the
    // login agent is not installed.
    EXPECT_FALSE(DesktopWakeMonitor::shared().isPolling());
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::chats);
    // A folder that no longer exists would have left the list on a refresh from disk.
    EXPECT_EQ(SubProjectStore::shared().subProjects(), QList<SubProjectEntry>({kept}));
    // What the start-up wrote, once its background work is done: no login agent.
    WorkPool::pool()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(QDir(testHome.configHome() + QStringLiteral("/autostart")).exists());
    EXPECT_FALSE(QDir(LoginAgent::unitFolder()).exists());
    EXPECT_FALSE(QFile::exists(PlatformPaths::applicationSupport() + QStringLiteral("/wake_poll.py")));

    // The engine's change reaches the sync as a debounced push.
    cloud.setReply("POST", "/api/studio/sync/push", FakeHttpServer::json("{}"));
    lan.setReply("POST", "/api/studio/sync/push", FakeHttpServer::json("{}"));
    host.schedulePush();
    EXPECT_TRUE(ChatSessionServerSync::shared().hasPendingPush());

    // Every request of the engine reaches the workspace.
    const QString pong = DuziveInstallLayout::projectsRoot() + QStringLiteral("/Pong");
    ASSERT_TRUE(QDir().mkpath(pong));
    actions.alignWorkspaceToChat(pong);
    ASSERT_TRUE(workspace.rootURL());
    EXPECT_EQ(QDir::cleanPath(workspace.rootURL()->toLocalFile()), QDir::cleanPath(pong));
    ASSERT_TRUE(processEventsUntil([&] { return workspace.treeRevision() > 0; }));
    ASSERT_TRUE(writeTestFile(pong + QStringLiteral("/main.swift"), "print(1)\n"));
    actions.fileMutated(pong + QStringLiteral("/main.swift"));
    // (Its documentation, written on the pool since it opened, may stand beside it.)
    EXPECT_TRUE(processEventsUntil([&] {
        const FileTreeNode::Children& entries = workspace.treeRoot()->children();
        return entries && std::any_of(entries->cbegin(), entries->cend(), [](const FileTreeNode::Ptr& entry) {
                   return entry->name() == QStringLiteral("main.swift");
               });
    }));
    // (A canvas on show would keep the centre: the terminal takes it from the editor.)
    workspace.setMainPanel(MainPanel::editor);
    actions.showTerminal();
    EXPECT_EQ(workspace.mainPanel(), MainPanel::terminal);
    actions.showCanvas(std::nullopt, QStringLiteral("print(1)"), QString());
    EXPECT_EQ(workspace.mainPanel(), MainPanel::canvas);
    actions.browserAction(QString());
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::browser);
    actions.showRepositories();
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::chats);
    actions.mediaGenerated(testHome.path("Media/a.png"), QStringLiteral("image"));
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::media);
    actions.openProject(pong, false);
    ASSERT_TRUE(SubProjectStore::shared().activeSubProject());
    EXPECT_EQ(SubProjectStore::shared().activeSubProject()->name, "Pong");
}

// The phone lists the to-dos of the engine it is bound to: the engine's own queue.
TEST_F(StartupWiringTest, ThePhoneSnapshotListsTheEnginesToDos)
{
    WiredParts parts;
    parts.wire();
    const UserTaskItem broke{QUuid::createUuid(), QStringLiteral("Fix the login page"), UserTaskPriority::high,
                             UserTaskStatus::failed, QDateTime::currentDateTimeUtc()};
    RunPartsSeed(parts.agent.runs()).todos().queue().setItems({broke});

    const QJsonArray todos = ChatSessionServerSync::shared().buildAgentSnapshot().value("todos").toArray();
    ASSERT_EQ(todos.size(), 1);
    EXPECT_EQ(todos[0].toObject().value("title"), QJsonValue("Fix the login page"));
}

TEST_F(StartupWiringTest, ThePhoneSnapshotShowsTheRunningArmysSlots)
{
    WiredParts parts;
    parts.wire();
    EXPECT_EQ(ChatSessionServerSync::shared().buildAgentSnapshot().value("army_slots"), QJsonValue(QJsonArray()));

    DedeDaZezuzavCoordinator::Mission army = DedeDaZezuzavCoordinator::planMission("build a todo app", 3, std::nullopt);
    army.slots[0].status = QStringLiteral("running");
    parts.agent.missions().deployArmy(army);

    const QJsonArray slots = ChatSessionServerSync::shared().buildAgentSnapshot().value("army_slots").toArray();
    ASSERT_EQ(slots.size(), 3);
    EXPECT_EQ(slots[0].toObject(),
              (QJsonObject{{"title", "Scaffold"}, {"specialty", "implementation"}, {"status", "running"}}));
    EXPECT_EQ(slots[2].toObject(),
              (QJsonObject{{"title", "Smoke & tests"}, {"specialty", "testing"}, {"status", "queued"}}));
}

TEST(PairingCodeTest, CodesHaveSixDigits)
{
    EXPECT_EQ(PairingCodeManager::formatCode(42), "000042");
    EXPECT_EQ(PairingCodeManager::formatCode(0), "000000");
    EXPECT_EQ(PairingCodeManager::formatCode(999999), "999999");
}

TEST(PairingCodeTest, RegistrationOutcomeOverTheAnswersOfEveryBase)
{
    using Answer = PairingCodeManager::BaseAnswer;
    const QString lanBase = QStringLiteral("http://127.0.0.1:8787");
    const QString cloudBase = QStringLiteral("https://api.example.test");
    const QByteArray relay = R"({"frp_host":"relay","frp_server_port":7001,"frp_remote_port":23456})";
    const struct {
        const char* name;
        QList<Answer> answers;
        QString previous;
        QString message;
        int successes;
        QString chosenBase;
    } cases[] = {
        {"both answer, the cloud's reply wins",
         {{lanBase, true, 200, R"({"frp_remote_port":1})"}, {cloudBase, true, 200, relay}},
         {},
         "✅ Registered 000042 on 2 server(s) — FRP :23456 via https://api.example.test.",
         2,
         cloudBase},
        {"only the LAN answers", {{lanBase, true, 200, relay}, {cloudBase, false, 0, {}}}, {},
         "✅ Registered 000042 on 1 server(s) — FRP :23456 via http://127.0.0.1:8787.", 1, lanBase},
        {"an empty first reply gives way to any later one",
         {{cloudBase, true, 200, "not json"}, {lanBase, true, 201, R"({"frp_host":"h"})"}},
         {},
         "✅ Registered 000042 on 2 server(s).",
         2,
         lanBase},
        {"nothing reached", {{lanBase, false, 0, {}}, {cloudBase, false, 0, {}}}, {},
         "Could not register pairing code with server.", 0, {}},
        {"the last server error stays",
         {{lanBase, false, 0, {}}, {cloudBase, true, 500, R"({"error":"bad code"})"}},
         {},
         "Server error (500): bad code",
         0,
         {}},
        {"a plain error body is cut to 120 characters",
         {{cloudBase, true, 503, QByteArray(300, 'x')}},
         {},
         "Server error (503): " + QString(120, 'x'),
         0,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome =
            PairingCodeManager::evaluate(c.answers, c.previous, QStringLiteral("000042"), "api.example.test");
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(outcome.successCount, c.successes);
        EXPECT_EQ(outcome.chosenBase, c.chosenBase);
    }
}

class DesktopWakeTest : public CloudServersFixture {
};

TEST_F(DesktopWakeTest, AWakeNeedsOkAndWakePendingFromSomeBase)
{
    const QString path = QStringLiteral("/api/studio/desktop/wake");
    DesktopWakeMonitor monitor;
    lan.setReply("GET", path, reply(200, {{"ok", true}, {"wake_pending", false}}));
    cloud.setReply("GET", path, reply(200, {{"ok", "true"}, {"wake_pending", true}}));
    EXPECT_FALSE(QCoro::waitFor(monitor.pollWakePending()));
    ASSERT_EQ(lan.requests("GET", path).size(), 1);
    EXPECT_FALSE(lan.requests("GET", path)[0].queryValue("machine_id").isEmpty());

    cloud.setReply("GET", path, reply(200, {{"ok", true}, {"wake_pending", true}}));
    EXPECT_TRUE(QCoro::waitFor(monitor.pollWakePending()));
    lan.clearRequests();
    lan.setReply("GET", path, reply(200, {{"ok", true}, {"wake_pending", true}}));
    cloud.clearRequests();
    EXPECT_TRUE(QCoro::waitFor(monitor.pollWakePending()));
    EXPECT_TRUE(cloud.requests().isEmpty()) << "the first pending answer ends the walk";
}

TEST_F(DesktopWakeTest, ASecondStartKeepsTheRunningPollsPeriod)
{
    // Start-up starts the poll before the first window and again once the workspace
    // shows: the second call must neither add a timer nor push the next poll back.
    const QString path = QStringLiteral("/api/studio/desktop/wake");
    lan.setReply("GET", path, reply(200, {{"ok", true}, {"wake_pending", false}}));
    cloud.setReply("GET", path, reply(200, {{"ok", true}, {"wake_pending", false}}));
    TestClock::Scope clock;
    DesktopWakeMonitor::wakeFromPhoneSetting.set(true);
    DesktopWakeMonitor monitor;
    monitor.start();
    clock.clock().advance(std::chrono::milliseconds(2000));
    monitor.start();
    EXPECT_TRUE(monitor.isPolling());
    clock.clock().advance(std::chrono::milliseconds(500));
    EXPECT_TRUE(processEventsUntil([&] { return cloud.requests("GET", path).size() == 1; }))
        << "the poll falls due 2.5 s after the first start";
    EXPECT_EQ(lan.requests("GET", path).size(), 1);
    monitor.stopTimer();
    EXPECT_FALSE(monitor.isPolling());
}

// The live screen's timer runs from the start of the polling to its stop, and a pass
// without a machine identifier asks nothing.
TEST(LiveScreenPublisherTest, TheTimerRunsFromTheStartOfThePollingToItsStop)
{
    TestClock::Scope clock;
    LiveScreenPublisher publisher;
    int passes = 0;
    QObject::connect(&publisher, &LiveScreenPublisher::passFinished, [&] { ++passes; });
    EXPECT_FALSE(publisher.isPolling());
    publisher.startPollingAuthorization();
    EXPECT_TRUE(publisher.isPolling());
    clock.clock().advance(std::chrono::milliseconds(LiveScreenPublisher::kPassIntervalMs * 3));
    EXPECT_EQ(passes, 0) << "no machine identifier, nothing published";
    publisher.stopTimer();
    EXPECT_FALSE(publisher.isPolling());
}

} // namespace
