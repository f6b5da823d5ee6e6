#pragma once

#include <QMainWindow>

class AgentEngine;
class ModelRegistry;
class WorkspaceStore;

// The application's main window: the workspace with its toolbar, or the install-required
// view while the install is not usable.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(WorkspaceStore& workspace, AgentEngine& agent, ModelRegistry& registry, QWidget* parent = nullptr);

    // The window shows the install-required view instead of the workspace.
    bool showsInstallRequired() const { return m_installRequired; }

private:
    bool m_installRequired = false;
};
