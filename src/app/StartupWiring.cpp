#include "app/StartupWiring.h"

#include "app/AppHostServices.h"
#include "app/AppWorkspaceActions.h"

#include "app/DuziveQuitCoordinator.h"
#include "app/ServiceLifecycle.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "services/chat/ChatSessionStore.h"
#include "services/cloud/ChatSessionServerSync.h"
#include "services/engine/AgentEngine.h"
#include "services/engine/missions/StructuredBuildPipeline.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/jobs/DedeDaZezuzavCoordinator.h"
#include "services/jobs/MissionScheduler.h"
#include "services/jobs/RestartResumeStore.h"
#include "services/media/MediaStore.h"
#include "services/projects/SubProjectStore.h"
#include "services/workspace/WorkspaceStore.h"

#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <chrono>

namespace StartupWiring {

namespace {

// The end-to-end prompt waiting for its 2.5 s; kept for the process.
std::shared_ptr<void>& wiringEndToEndTimer()
{
    static std::shared_ptr<void> timer;
    return timer;
}

ChatSyncAgentState wiringSyncStateOf(const AgentEngine& agent)
{
    const LiveState& live = agent.live();
    ChatSyncAgentState sync;
    sync.isRunning = live.isRunning();
    sync.statusLine = live.statusLine();
    sync.compactLiveStatus = live.compactLiveStatus();
    sync.activeChatProjectPath = live.activeChatProjectPath();
    if (const std::optional<DedeDaZezuzavCoordinator::Mission>& army = agent.missions().armyMission()) {
        QList<ChatSyncAgentState::ArmySlot> slots;
        for (const DedeDaZezuzavCoordinator::WorkerSlot& slot : army->slots)
            slots.append({slot.title, toRaw(slot.specialty), slot.status});
        sync.armySlots = slots;
    }
    if (const MissionScheduler* scheduler = agent.missions().manifestScheduler())
        sync.manifestJobs = scheduler->manifest().jobs;
    sync.jobs = live.jobs();
    sync.thoughtLog = live.thoughtLog();
    sync.traceEvents = live.traceEvents();
    sync.thinkingLines = live.thinkingLines();
    sync.liveActivityFeed = live.liveActivityFeed();
    sync.thoughtHeaderSeconds = live.thoughtHeaderSeconds();
    sync.plannedNextStep = live.plannedNextStep();
    sync.researchPreview = live.researchPreview();
    sync.jobProgress = live.jobProgress();
    sync.exploredSummaryLine = live.exploredSummaryLine();
    const StructuredBuildPipeline::Status pipeline = StructuredBuildPipeline::status(agent.live(), agent.missions());
    sync.workflow = {StructuredBuildPipeline::stageWord(pipeline.stage), pipeline.now, pipeline.next, pipeline.fraction};
    return sync;
}

std::optional<QString> wiringRootPath(const WorkspaceStore& workspace)
{
    const std::optional<QUrl> root = workspace.rootURL();
    if (!root)
        return std::nullopt;
    return root->toLocalFile();
}

} // namespace

void bindChatSync(AgentEngine& agent, AppHostServices& host)
{
    QPointer<AgentEngine> engine(&agent);
    ChatSyncAgentLink link;
    link.engine = &agent;
    link.isRunning = [engine] { return engine && engine->live().isRunning(); };
    link.readState = [engine] { return engine ? wiringSyncStateOf(*engine) : ChatSyncAgentState(); };
    link.readTodos = [engine] { return engine ? engine->runs().todos().queue().displayItems() : QList<UserTaskItem>(); };
    link.sendRemoteRequest = [engine](const QString& prompt, const std::optional<QString>& projectRoot) {
        if (engine)
            engine->send(prompt, QString(), projectRoot, std::nullopt, std::nullopt, false, RequestOrigin::remoteTask);
    };
    link.resumeInterruptedJobs = [engine] {
        if (engine)
            engine->resumeInterruptedJobs();
    };
    link.openProject = [engine](const QString& folder) {
        if (EngineWorkspaceActions* actions = engine ? engine->workspaceActions() : nullptr)
            actions->openProject(folder, /*justScaffolded=*/false);
    };
    link.alignWorkspaceToChat = [engine](const QString& folder) {
        if (EngineWorkspaceActions* actions = engine ? engine->workspaceActions() : nullptr)
            actions->alignWorkspaceToChat(folder);
    };
    ChatSessionServerSync::shared().bind(std::move(link));
    host.bindCloudPush();
}

void installProjectOpenedHook(WorkspaceStore& workspace, AgentEngine& agent)
{
    QPointer<AgentEngine> engine(&agent);
    workspace.onProjectOpened = [engine](const QString& path, bool newChat) {
        if (!engine)
            return;
        if (newChat)
            engine->sessions().startNewChat(path);
        else
            engine->sessions().followOpenedFolder(path);
        ChatSessionStore::shared().loadIndex();
    };
}

void installOpenMediaHook(WorkspaceStore& workspace, MediaStore& media)
{
    QPointer<MediaStore> library(&media);
    workspace.onOpenMedia = [library](const QString& path) {
        if (library)
            library->selectAsset(path);
    };
}

void applyRestartResume(AgentEngine& agent, WorkspaceStore& workspace)
{
    // The end-to-end run leaves a pending session for the next ordinary launch.
    if (ChatSessionServerSync::endToEndMode())
        return;
    const QPointer<AgentEngine> engine(&agent);
    const QPointer<WorkspaceStore> store(&workspace);
    RestartResumeStore::shared().afterPreviousInstance(&agent, [engine, store] {
        if (!engine || !store)
            return;
        const std::optional<RestartResumeStore::PendingSession> session = RestartResumeStore::shared().consumePending();
        if (!session)
            return;
        if (session->projectPath && QFileInfo::exists(*session->projectPath))
            store->openProjectFolder(*session->projectPath, /*resumeChat=*/false, /*newChat=*/false);
        if (!session->chatPrompt || session->chatPrompt->isEmpty()) {
            engine->activity().appendLiveFeed(LiveActivityFeedKind::success, QStringLiteral("Restart complete"),
                                              session->reason, std::nullopt);
            return;
        }
        engine->activity().appendLiveFeed(LiveActivityFeedKind::controller, QStringLiteral("Resumed after restart"),
                                          session->taskTitle ? *session->taskTitle : session->reason, std::nullopt);
        engine->runStatusLine().post(StatusSource::startup, QStringLiteral("Resumed — press ↩ to continue or edit prompt"), StatusKind::waiting);
        engine->chatPanel().keepQueuedPrompt(*session->chatPrompt);
    });
}

std::shared_ptr<void> scheduleEndToEndPrompt(QObject* context, EndToEndActions actions)
{
    const QString prompt = qEnvironmentVariable("DUZIVE_E2E_PROMPT");
    if (Text::isBlank(prompt))
        return nullptr;
    DuziveQuitCoordinator::shared().setSuppressConfirmation();
    const QString projectText = Text::trimmed(qEnvironmentVariable("DUZIVE_E2E_PROJECT"));
    const std::optional<QString> project =
        projectText.isEmpty() ? std::nullopt
                              : std::optional<QString>(WorkspaceBoundaryGuard::normalizeWorkspacePath(projectText));
    return Clock::shared().singleShot(std::chrono::milliseconds(2500), context,
                                      [actions = std::move(actions), prompt, project] {
                                          if (actions.startNewChat)
                                              actions.startNewChat(project);
                                          if (actions.send)
                                              actions.send(prompt, project);
                                      });
}

void refreshSubProjectsWhenInstalled()
{
    DuziveInstallLayout::loadIfNeeded();
    if (const auto layout = DuziveInstallLayout::cached();
        layout && QFileInfo::exists(layout->appBundlePath) && QFileInfo::exists(layout->projectsPath))
        SubProjectStore::shared().refreshFromDisk();
}

void restoreChatOnLaunch(AgentEngine& agent, const WorkspaceStore& workspace)
{
    agent.sessions().restoreOnLaunch(wiringRootPath(workspace));
}

void startEndToEndPrompt(AgentEngine& agent)
{
    QPointer<AgentEngine> engine(&agent);
    EndToEndActions actions;
    actions.startNewChat = [engine](const std::optional<QString>& project) {
        if (engine)
            engine->sessions().startNewChat(project);
    };
    actions.send = [engine](const QString& prompt, const std::optional<QString>& project) {
        if (engine)
            engine->send(prompt, QString(), project, std::nullopt, std::nullopt, false);
    };
    wiringEndToEndTimer() = scheduleEndToEndPrompt(&agent, std::move(actions));
}

namespace {

void startMainWorkspaceStage(ServiceLifecycle::Stage stage, WorkspaceStore& workspace, AgentEngine& agent,
                             ModelRegistry& registry, MediaStore& media, AppWorkspaceActions& workspaceActions,
                             AppHostServices& hostServices)
{
    ServiceLifecycle::Context context;
    context.agent = &agent;
    context.workspace = &workspace;
    context.registry = &registry;
    context.media = &media;
    context.workspaceActions = &workspaceActions;
    context.hostServices = &hostServices;
    ServiceLifecycle::start(stage, context);
}

} // namespace

void wireMainWorkspace(WorkspaceStore& workspace, AgentEngine& agent, ModelRegistry& registry, MediaStore& media,
                       AppWorkspaceActions& workspaceActions, AppHostServices& hostServices)
{
    startMainWorkspaceStage(ServiceLifecycle::Stage::mainWorkspaceShown, workspace, agent, registry, media,
                            workspaceActions, hostServices);
}

void wireMainWorkspaceAfterFirstFrame(WorkspaceStore& workspace, AgentEngine& agent, ModelRegistry& registry,
                                      MediaStore& media, AppWorkspaceActions& workspaceActions,
                                      AppHostServices& hostServices)
{
    startMainWorkspaceStage(ServiceLifecycle::Stage::mainWorkspaceFirstFrame, workspace, agent, registry, media,
                            workspaceActions, hostServices);
}

} // namespace StartupWiring
