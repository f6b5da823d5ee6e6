#pragma once

#include "app/RootChoice.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>

class AgentEngine;
class ModelRegistry;
class QToolBar;
class StudioAccountStore;
class WorkspaceStore;

// The main window: the menus and a root that shows the sign-in gate, the main workspace
// or the install-required view. The choice is made again whenever the account changes,
// and the view is replaced only when the choice differs.
//
// Closing the window is a quit request: it closes only when the application ends.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The first size without a screen to fit; on a screen the window takes its working
    // size there.
    static constexpr int kDefaultWidth = 1800;
    static constexpr int kDefaultHeight = 1000;

    struct Handlers {
        std::function<void()> openSettings;
        // A quit request; true when the application ends.
        std::function<bool()> requestQuit;
    };

    MainWindow(WorkspaceStore& workspace, AgentEngine& agent, ModelRegistry& registry, StudioAccountStore& account,
               Handlers handlers, QWidget* parent = nullptr);

    RootChoice::Root root() const { return m_root; }
    bool showsInstallRequired() const { return m_root == RootChoice::Root::installRequired; }
    // The view the root shows now.
    QWidget* rootView() const { return centralWidget(); }

    // Sizes and centres the window in a screen's free area `available`, as it first opens.
    void placeFirst(const QRect& available);

    // Decides the root again and replaces the view when the choice changed.
    void chooseRoot();

Q_SIGNALS:
    // The window was shown for the first time (the root's launch work).
    void rootShown();
    // A main workspace view was shown for the first time (the workspace's wiring).
    void mainWorkspaceShown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showRoot(RootChoice::Root root);

    WorkspaceStore& m_workspace;
    AgentEngine& m_agent;
    ModelRegistry& m_registry;
    StudioAccountStore& m_account;
    Handlers m_handlers;
    RootChoice::Root m_root = RootChoice::Root::installRequired;
    bool m_hasRoot = false;
    bool m_wasShown = false;
    QPointer<QToolBar> m_workspaceToolBar;
};
