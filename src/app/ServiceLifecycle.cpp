#include "app/ServiceLifecycle.h"

#include "app/AppHostServices.h"
#include "app/BrowserModule.h"
#include "app/CrashLeftoverSweep.h"
#include "app/AppWorkspaceActions.h"
#include "app/DuziveQuitCoordinator.h"
#include "app/ServiceWiring.h"
#include "app/StartupWiring.h"
#include "app/WorkspaceVaultSettingsPageMaker.h"
#include "platform/DeviceIdentity.h"
#include "platform/ChildProcessRegistry.h"
#include "platform/Dialogs.h"
#include "platform/NotificationHub.h"
#include "platform/ServiceRegistry.h"
#include "platform/UserDefaults.h"
#include "platform/WorkPool.h"
#include "services/ai/GPUIdleCoordinator.h"
#include "services/ai/OllamaGPUUnload.h"
#include "services/account/AutoUpdateService.h"
#include "services/account/StudioAccountStore.h"
#include "services/chat/ChatSessionStore.h"
#include "services/cloud/ChatSessionServerSync.h"
#include "services/cloud/DesktopWakeMonitor.h"
#include "services/cloud/LiveScreenPublisher.h"
#include "services/cloud/PairingCodeManager.h"
#include "services/cloud/StudioCompanionBridge.h"
#include "services/cloud/StudioFrpClient.h"
#include "services/subprojects/SubProjectRunController.h"
#include "services/tools/CommandTempSweep.h"
#include "services/distribution/WindowsDeploymentService.h"
#include "services/engine/AgentEngine.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/SecretRedactor.h"
#include "services/foundation/StudioLog.h"
#include "services/jobs/ParsedUserJob.h"
#include "services/jobs/RestartResumeStore.h"
#include "services/media/MediaStore.h"
#include "services/projects/KnownProjectsRegistry.h"
#include "services/projects/ProjectRegistry.h"
#include "services/resources/ResourceStabilityMonitor.h"
#include "services/resources/ResourceThrottleMonitor.h"
#include "services/routing/ModelAvailabilityCache.h"
#include "services/workspace/WorkspaceStore.h"
#include "views/dialogs/RemoteWorkQuestion.h"
#include "views/dialogs/WidgetDialogs.h"
#include "views/live/DesktopWindowCapture.h"

#include <QApplication>
#include <QFuture>
#include <QPointer>
#include <QTimer>

namespace ServiceLifecycle {

namespace {

// How long the shutdown waits for the local models to unload before it goes on.
constexpr double kLifecycleUnloadSeconds = 12;

QList<Entry> lifecycleTable()
{
    using S = Stage;
    using C = const Context&;
    using M = DuziveProcessManager&;
    return {
        // ---- every start ----
        // What ends last at shutdown and has no start of its own: the defaults reach the
        // disk after every other step wrote them, and the children go after the services
        // that own them were told to stop.
        // The copy that an install starts, and the next launch, read the defaults file.
        {S::common, QStringLiteral("user defaults"), {}, [](M) { UserDefaults::standard().flush(); }},
        // The chats are written on the pool; the last saves (the open chat's, above) reach
        // the disk before the program ends.
        {S::common, QStringLiteral("chat files"), {}, [](M) { ChatSessionStore::flush(); }},
        {S::common, QStringLiteral("leftover helpers"), {}, [](M manager) { manager.forceKillOrphanedDuziveProcesses(); }},
        {S::common, QStringLiteral("child Ollama servers"), {}, [](M manager) { manager.terminateLocalOllamaIfStarted(); }},
        {S::common, QStringLiteral("direct children"), {}, [](M manager) { manager.terminateChildTree(); }},
        {S::common, QStringLiteral("registered children"), {}, [](M manager) { manager.terminateTrackedProcesses(); }},
        {S::common, QStringLiteral("model unload"), {},
         [](M) {
             // The unload talks HTTP: it runs on the pool, bounded by its own time-out,
             // while the quitting main thread waits for it.
             QFuture<QString> unload =
                 WorkPool::run([] { return OllamaGPUUnload::unloadAllBlocking(kLifecycleUnloadSeconds); });
             unload.waitForFinished();
             StudioLog::info(QStringLiteral("ProcessManager: GPU unload — %1").arg(unload.result()));
         }},
        // Interactive shells end their own process groups before the registered
        // children are ended.
        {S::common, QStringLiteral("interactive shells"), {},
         [](M) { NotificationHub::shared().post(QString::fromLatin1(duziveShellSessionStop)); }},
        // An alert that finds no window (before the UI is up, or in a mode) still reaches the log.
        {S::common, QStringLiteral("headless alerts"),
         [](C) { Dialogs::setHeadlessAlertLog([](const QString& line) { StudioLog::warn(line); }); }, {}},
        // The services' hooks and tools, then the account session.
        {S::common, QStringLiteral("service wiring"), [](C) { ServiceWiring::install(); }, {}},
        {S::common, QStringLiteral("account session"), [](C) { StudioAccountStore::shared(); }, {}},

        // ---- the windowed application, before its first window ----
        // Masking a text and reading a request compile their rules on first use, several
        // milliseconds each: compiled on the pool while the window is built, the main
        // thread's first masked line and its first chat read find them ready.
        {S::beforeWindows, QStringLiteral("text rules"),
         [](C) {
             (void)WorkPool::run([] {
                 SecretRedactor::prepare();
                 (void)ParsedUserJob::normalizePrompt(QStringLiteral("prepare"));
             });
         },
         {}},
        {S::beforeWindows, QStringLiteral("widget dialogs"), [](C) { WidgetDialogs::install(); }, {}},
        {S::beforeWindows, QStringLiteral("remote-work question"), [](C) { RemoteWorkQuestion::install(); }, {}},
        // A missing layout shows later as the install-required view.
        {S::beforeWindows, QStringLiteral("install layout"), [](C) { DuziveInstallLayout::bootstrap(); }, {}},
        {S::beforeWindows, QStringLiteral("desktop wake"), [](C) { DesktopWakeMonitor::shared().start(); }, {}},
        // After the current event, once the application object runs its loop.
        {S::beforeWindows, QStringLiteral("remote-task polling"),
         [](C) {
             QTimer::singleShot(0, qApp, [] { ChatSessionServerSync::shared().startRemoteTaskPollingIfNeeded(); });
         },
         {}},

        // ---- the agent engine built ----
        {S::engineCreated, QStringLiteral("engine hooks"), [](C c) { ServiceWiring::installEngineHooks(*c.agent); }, {}},

        // ---- the launch task of the root ----
        // The bridge starts below, the tunnel once pairing names the relay; both stop after
        // the chat sync, before the children.
        {S::rootShown, QStringLiteral("tunnel and companion bridge"), {},
         [](M) {
             StudioFrpClient::shared().stop();
             StudioCompanionBridge::stop();
         }},
        {S::rootShown, QStringLiteral("Windows run"), {},
         [](M) { (void)WindowsDeploymentService::shared().stopWindowsRun(); }},
        {S::rootShown, QStringLiteral("sub-project run"), {}, [](M) { SubProjectRunController::shared().stop(); }},
        // The engine keeps the registry and tests the active profile's connection; a
        // failure shows only in its connection line.
        {S::rootShown, QStringLiteral("model registry"), [](C c) { c.agent->bindRegistry(c.registry); }, {}},
        {S::rootShown, QStringLiteral("chat sync"), [](C c) { StartupWiring::bindChatSync(*c.agent, *c.hostServices); },
         [](M) { ChatSessionServerSync::shared().stopIfNeeded(); }},
        // The shutdown stops the engine's work and saves its chat.
        {S::rootShown, QStringLiteral("engine for the shutdown"),
         [](C c) { DuziveProcessManager::shared().setAgent(c.agent); }, {}},
        // The phone pairs with a fresh code and sees the screen once the user allowed it.
        // Started after the root's first frame, below.
        {S::rootShown, QStringLiteral("pairing-code rotation"), {}, [](M) { PairingCodeManager::shared().stop(); }},
        // Started by the main workspace's wiring, below; stopped before the live screen.
        {S::rootShown, QStringLiteral("CPU throttle loop"), {}, [](M) { ResourceThrottleMonitor::shared().stop(); }},
        {S::rootShown, QStringLiteral("memory-pressure timer"), {}, [](M) { ResourceStabilityMonitor::shared().stop(); }},
        {S::rootShown, QStringLiteral("live-screen timer"), {}, [](M) { LiveScreenPublisher::shared().stopTimer(); }},

        // ---- the start-up wiring of the main workspace ----
        // The engine gets the registry (and tests its connection), the cloud sync and the shutdown.
        {S::mainWorkspaceShown, QStringLiteral("model registry"), [](C c) { c.agent->bindRegistry(c.registry); }, {}},
        {S::mainWorkspaceShown, QStringLiteral("chat sync"),
         [](C c) { StartupWiring::bindChatSync(*c.agent, *c.hostServices); }, {}},
        {S::mainWorkspaceShown, QStringLiteral("engine for the shutdown"),
         [](C c) { DuziveProcessManager::shared().setAgent(c.agent); }, {}},
        {S::mainWorkspaceShown, QStringLiteral("project-opened hook"),
         [](C c) { StartupWiring::installProjectOpenedHook(*c.workspace, *c.agent); }, {}},
        {S::mainWorkspaceShown, QStringLiteral("open-media hook"),
         [](C c) { StartupWiring::installOpenMediaHook(*c.workspace, *c.media); }, {}},
        {S::mainWorkspaceShown, QStringLiteral("align hook"),
         [](C c) { c.workspaceActions->bindAlignWorkspaceToChat(*c.workspace); }, {}},
        // Settings → Project Vault lists the vault of the project open in the workspace.
        {S::mainWorkspaceShown, QStringLiteral("vault settings page"),
         [](C c) {
             ServiceRegistry::set<VaultSettingsPageMaker>(
                 std::make_shared<WorkspaceVaultSettingsPageMaker>(c.workspace));
         },
         {}},
        // The number of pruned sessions does not matter here.
        {S::mainWorkspaceShown, QStringLiteral("chats outside the workspace pruned"),
         [](C) { (void)ChatSessionStore::shared().pruneOutsideWorkspaceProjectPaths(); }, {}},
        {S::mainWorkspaceShown, QStringLiteral("sub-project list"),
         [](C) { StartupWiring::refreshSubProjectsWhenInstalled(); }, {}},
        {S::mainWorkspaceShown, QStringLiteral("known projects"), [](C) { KnownProjectsRegistry::bootstrap(); }, {}},
        {S::mainWorkspaceShown, QStringLiteral("chats panel"),
         [](C c) { c.workspace->selectPanel(SidebarPanel::chats); }, {}},
        {S::mainWorkspaceShown, QStringLiteral("restart resume"),
         [](C c) { StartupWiring::applyRestartResume(*c.agent, *c.workspace); }, {}},
        {S::mainWorkspaceShown, QStringLiteral("chat restored"),
         [](C c) { StartupWiring::restoreChatOnLaunch(*c.agent, *c.workspace); }, {}},
        // After this stage has run.
        {S::mainWorkspaceShown, QStringLiteral("project registry refresh"),
         [](C c) { QTimer::singleShot(0, c.agent, [] { ProjectRegistry::shared().refresh(); }); }, {}},
        {S::mainWorkspaceShown, QStringLiteral("background pull"),
         [](C) { ChatSessionServerSync::shared().scheduleBackgroundPull(0.5); }, {}},
        {S::mainWorkspaceShown, QStringLiteral("file-mutated hook"),
         [](C c) { c.workspaceActions->bindFileMutated(*c.workspace); }, {}},
        {S::mainWorkspaceShown, QStringLiteral("open-project hook"),
         [](C c) { c.workspaceActions->bindOpenProject(*c.workspace, *c.agent); }, {}},
        {S::mainWorkspaceShown, QStringLiteral("media hook"),
         [](C c) { c.workspaceActions->bindMediaGenerated(*c.workspace, *c.media); }, {}},
        {S::mainWorkspaceShown, QStringLiteral("browser hook"),
         [](C c) { c.workspaceActions->bindBrowserAction(*c.workspace); }, {}},
        {S::mainWorkspaceShown, QStringLiteral("canvas hook"),
         [](C c) { c.workspaceActions->bindShowCanvas(*c.workspace); }, {}},
        {S::mainWorkspaceShown, QStringLiteral("terminal hook"),
         [](C c) { c.workspaceActions->bindShowTerminal(*c.workspace); }, {}},
        {S::mainWorkspaceShown, QStringLiteral("repositories hook"),
         [](C c) { c.workspaceActions->bindShowRepositories(*c.workspace); }, {}},
        {S::mainWorkspaceShown, QStringLiteral("distribution notifications"),
         [](C c) { c.agent->serviceNotices().bindDistributionNotifications(); }, {}},
        {S::mainWorkspaceShown, QStringLiteral("restart notifications"),
         [](C c) { c.agent->serviceNotices().bindRestartNotifications(c.workspace); }, {}},
        // Started after the main workspace's first frame, below.
        {S::mainWorkspaceShown, QStringLiteral("wake poll"), {}, [](M) { DesktopWakeMonitor::shared().stopTimer(); }},
        // Bound by the launch task; the engine stops after the GPU idle loop, and its chat
        // is saved once it stopped.
        {S::mainWorkspaceShown, QStringLiteral("agent chat saved"), {},
         [](M manager) {
             if (AgentEngine* agent = manager.agent())
                 agent->sessions().persistCurrentSession(agent->live().activeChatProjectPath());
         }},
        {S::mainWorkspaceShown, QStringLiteral("agent stopped"), {},
         [](M manager) {
             if (AgentEngine* agent = manager.agent())
                 agent->stop();
         }},
        // Started after the main workspace's first frame, below.
        {S::mainWorkspaceShown, QStringLiteral("GPU idle loop"), {},
         [](M) { GPUIdleCoordinator::shared().stopMonitoring(); }},
        // The agent's browser tools bring the browser panel forward.
        {S::mainWorkspaceShown, QStringLiteral("workspace hooks"),
         [](C c) { BrowserModule::shared().setShowBrowserWorkspace(*c.workspace); }, {}},
        {S::mainWorkspaceShown, QStringLiteral("end-to-end prompt"),
         [](C c) { StartupWiring::startEndToEndPrompt(*c.agent); }, {}},

        // ---- after the root's first frame ----
        // Nothing here shows in that frame; started before it, the timers, the checks and
        // the libraries they load made the user wait for it. Their stops are above.
        // The phone pairs with a fresh code and sees the screen once the user allowed it.
        {S::rootFirstFrame, QStringLiteral("pairing-code rotation"), [](C) { PairingCodeManager::shared().start(); }, {}},
        {S::rootFirstFrame, QStringLiteral("companion bridge"), [](C) { StudioCompanionBridge::start(); }, {}},
        {S::rootFirstFrame, QStringLiteral("live-screen timer"),
         [](C) {
             LiveScreenPublisher::shared().setCapture(std::make_shared<DesktopWindowCapture>());
             LiveScreenPublisher::shared().machineId = DeviceIdentity::machineId();
             LiveScreenPublisher::shared().startPollingAuthorization();
         },
         {}},
        // The picker's online list; its answer is not waited for here.
        {S::rootFirstFrame, QStringLiteral("model availability"),
         [](C c) { (void)ModelAvailabilityCache::shared().refresh(c.registry); }, {}},
        // What a killed DUZIVE left of its commands' temporary folders; on the pool.
        {S::rootFirstFrame, QStringLiteral("command folders of ended runs"), [](C) { CommandTempSweep::start(); }, {}},

        // ---- after the main workspace's first frame ----
        // Once the known projects are listed, so that their vault folders are swept too.
        {S::mainWorkspaceFirstFrame, QStringLiteral("crash leftovers"), [](C) { CrashLeftoverSweep::start(); }, {}},
        {S::mainWorkspaceFirstFrame, QStringLiteral("memory-stability monitor"),
         [](C) { ResourceStabilityMonitor::shared().start(); }, {}},
        {S::mainWorkspaceFirstFrame, QStringLiteral("update check"),
         [](C) { AutoUpdateService::shared().checkOnLaunch(); }, {}},
        {S::mainWorkspaceFirstFrame, QStringLiteral("wake poll"), [](C) { DesktopWakeMonitor::shared().start(); }, {}},
        // The GPU idle check leaves the models loaded while the engine works.
        {S::mainWorkspaceFirstFrame, QStringLiteral("GPU idle loop"),
         [](C c) {
             QPointer<AgentEngine> agent(c.agent);
             GPUIdleCoordinator::shared().start([agent] { return agent && agent->runs().hasRunningWork(); });
         },
         {}},
        {S::mainWorkspaceFirstFrame, QStringLiteral("CPU throttle monitor"),
         [](C) { ResourceThrottleMonitor::shared().start(); }, {}},
    };
}

} // namespace

const QList<Entry>& table()
{
    static const QList<Entry> entries = lifecycleTable();
    return entries;
}

void start(Stage stage, const Context& context)
{
    for (const Entry& entry : table()) {
        if (entry.stage == stage && entry.start)
            entry.start(context);
    }
}

QList<DuziveProcessManager::Step> shutdownSteps()
{
    QList<DuziveProcessManager::Step> steps;
    const QList<Entry>& entries = table();
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        if (entry->stop)
            steps.append({entry->name, entry->stop});
    }
    return steps;
}

} // namespace ServiceLifecycle
