#pragma once

#include "app/AppHostServices.h"
#include "app/AppWorkspaceActions.h"
#include "views/settings/StudioSettingsView.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class AgentEngine;
class GameStore;
class MainWindow;
class MediaStore;
class ModelRegistry;
class QGuiApplication;
class ScenePhaseHandler;
class StudioAccountStore;
class WorkspaceStore;

// The application value: the stores the windows live on (one each, created when first
// read and kept for the process), the main window, the settings window and the handler
// of the application's state changes. Main thread.
class VirovedAruzazApp : public QObject {
    Q_OBJECT
public:
    // `requestQuit` is what Quit and the window's close ask; true when the application ends.
    explicit VirovedAruzazApp(std::function<bool()> requestQuit, QObject* parent = nullptr);
    ~VirovedAruzazApp() override;

    WorkspaceStore& workspace();
    AgentEngine& agent();
    ModelRegistry& registry();
    MediaStore& media();
    GameStore& games();
    StudioAccountStore& account();

    // Builds the main window on the first call and shows it; its root's launch work and
    // the workspace's wiring run as they are first shown.
    MainWindow& showMainWindow();
    MainWindow* mainWindow() const { return m_window.get(); }

    // Opens the settings window, or raises it when it is open; what the views ask
    // through the opener.
    void openSettings();
    StudioSettingsView* settingsWindow() const { return m_settings; }

    // Follows `application`'s state changes: back in front, or leaving it.
    void followApplicationState(QGuiApplication& application);

private:
    std::function<bool()> m_requestQuit;
    // What the engine asks of the application; they outlive it.
    AppWorkspaceActions m_workspaceActions;
    AppHostServices m_hostServices;
    std::unique_ptr<AgentEngine> m_agent;
    std::unique_ptr<WorkspaceStore> m_workspace;
    std::unique_ptr<MediaStore> m_media;
    std::unique_ptr<GameStore> m_games;
    // Destroyed before the stores it shows.
    std::unique_ptr<MainWindow> m_window;
    QPointer<StudioSettingsView> m_settings;
    ScenePhaseHandler* m_scenePhase = nullptr;
};
