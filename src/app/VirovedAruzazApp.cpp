#include "app/VirovedAruzazApp.h"

#include "app/AfterFirstFrame.h"
#include "app/LaunchTask.h"
#include "app/MainWindow.h"
#include "app/ScenePhaseHandler.h"
#include "app/ServiceLifecycle.h"
#include "app/StartupWiring.h"
#include "app/StudioViewsMaker.h"
#include "services/ai/GPUIdleCoordinator.h"
#include "services/account/StudioAccountStore.h"
#include "services/cloud/ChatSessionServerSync.h"
#include "services/engine/AgentEngine.h"
#include "services/games/GameStore.h"
#include "services/media/MediaStore.h"
#include "services/projects/ProjectRegistry.h"
#include "services/routing/ModelRegistry.h"
#include "platform/ServiceRegistry.h"
#include "services/workspace/WorkspaceStore.h"
#include "views/settings/DuziveSettingsOpener.h"
#include "views/settings/StudioSettingsView.h"

#include <QGuiApplication>
#include <QPointer>

namespace {

// The settings window the views open through DuziveSettingsOpener.
class AppSettingsWindowHost final : public DuziveSettingsOpener::SettingsWindowHost {
public:
    explicit AppSettingsWindowHost(VirovedAruzazApp* app)
        : m_app(app)
    {
    }
    void showSettingsWindow() override
    {
        if (m_app)
            m_app->openSettings();
    }

private:
    QPointer<VirovedAruzazApp> m_app;
};

} // namespace

VirovedAruzazApp::VirovedAruzazApp(std::function<bool()> requestQuit, QObject* parent)
    : QObject(parent)
    , m_requestQuit(std::move(requestQuit))
{
    ServiceRegistry::set<DuziveSettingsOpener::SettingsWindowHost>(std::make_shared<AppSettingsWindowHost>(this));
    ServiceRegistry::set<StudioPanelMaker>(
        std::make_shared<StudioViewsMaker>([this]() -> MediaStore& { return media(); },
                                           [this]() -> GameStore& { return games(); }));
}

VirovedAruzazApp::~VirovedAruzazApp()
{
    ServiceRegistry::set<DuziveSettingsOpener::SettingsWindowHost>(nullptr);
    ServiceRegistry::set<StudioPanelMaker>(nullptr);
    delete m_settings;
    m_window.reset();
}

AgentEngine& VirovedAruzazApp::agent()
{
    if (!m_agent) {
        m_agent = std::make_unique<AgentEngine>(&m_workspaceActions, &m_hostServices);
        ServiceLifecycle::Context context;
        context.agent = m_agent.get();
        ServiceLifecycle::start(ServiceLifecycle::Stage::engineCreated, context);
    }
    return *m_agent;
}

WorkspaceStore& VirovedAruzazApp::workspace()
{
    if (!m_workspace)
        m_workspace = std::make_unique<WorkspaceStore>();
    return *m_workspace;
}

ModelRegistry& VirovedAruzazApp::registry()
{
    return ModelRegistry::shared();
}

MediaStore& VirovedAruzazApp::media()
{
    if (!m_media)
        m_media = std::make_unique<MediaStore>();
    return *m_media;
}

GameStore& VirovedAruzazApp::games()
{
    if (!m_games)
        m_games = std::make_unique<GameStore>();
    return *m_games;
}

StudioAccountStore& VirovedAruzazApp::account()
{
    return StudioAccountStore::shared();
}

MainWindow& VirovedAruzazApp::showMainWindow()
{
    if (!m_window) {
        MainWindow::Handlers handlers;
        handlers.openSettings = [this] { openSettings(); };
        handlers.requestQuit = [this] { return m_requestQuit && m_requestQuit(); };
        m_window = std::make_unique<MainWindow>(workspace(), agent(), registry(), account(), std::move(handlers));
        connect(m_window.get(), &MainWindow::rootShown, this, [this] {
            LaunchTask::run(agent(), registry(), m_hostServices);
            AfterFirstFrame::run(m_window.get(),
                                 [this] { LaunchTask::runAfterFirstFrame(agent(), registry(), m_hostServices); });
        });
        connect(m_window.get(), &MainWindow::mainWorkspaceShown, this, [this] {
            StartupWiring::wireMainWorkspace(workspace(), agent(), registry(), media(), m_workspaceActions,
                                             m_hostServices);
            AfterFirstFrame::run(m_window->rootView(), [this] {
                StartupWiring::wireMainWorkspaceAfterFirstFrame(workspace(), agent(), registry(), media(),
                                                                m_workspaceActions, m_hostServices);
            });
        });
    }
    m_window->show();
    return *m_window;
}

void VirovedAruzazApp::openSettings()
{
    if (!m_settings) {
        m_settings = new StudioSettingsView(registry());
        // Each opening starts a fresh window; work it started that ends after it
        // closed finds nobody to tell.
        m_settings->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
}

void VirovedAruzazApp::followApplicationState(QGuiApplication& application)
{
    if (m_scenePhase)
        return;
    ScenePhaseHandler::Actions actions;
    actions.becameActive = [] { ProjectRegistry::shared().pruneMissing(); };
    actions.leftForeground = [this] {
        // Not under a running agent: it would have to load its model again at once.
        if (!agent().runs().hasRunningWork())
            GPUIdleCoordinator::shared().enterQuietNow();
        agent().sessions().persistCurrentSession(agent().live().activeChatProjectPath());
        // The phone sees the chat as it was left.
        (void)ChatSessionServerSync::shared().pushNow();
    };
    m_scenePhase = new ScenePhaseHandler(std::move(actions), this);
    m_scenePhase->attach(application);
}
