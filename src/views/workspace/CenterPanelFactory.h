#pragma once

#include "models/MainPanel.h"

#include <QString>
#include <memory>

struct AgentViewParts;
class QWidget;
class TerminalShellHost;
class WorkspaceStore;

// What the centre column asks of the factory for one panel.
struct CenterPanelRequest {
    MainPanel panel = MainPanel::editor;
    // For the editor: no tab is open, so the welcome page stands in for the editor area.
    bool welcome = false;
    // For the vault: the project folder whose credentials it shows.
    QString vaultProjectRoot;
    // For the terminal: the shell it shows, which outlives every panel made for it.
    TerminalShellHost* terminalShell = nullptr;
};

// Panels built in libraries above the views (the browser). The application registers
// them in the ServiceRegistry; main thread.
class CenterPanelMaker {
public:
    virtual ~CenterPanelMaker() = default;
    // The panel for `request`, or null for a panel this maker does not build.
    virtual QWidget* make(const CenterPanelRequest& request, WorkspaceStore& workspace, QWidget* parent) = 0;
};

// Makes the panels of the centre column. The column asks for a new panel on every switch
// and deletes the one it leaves, so what a panel owns (typed text) ends with it; what
// must last (the terminal's shell) the column keeps and hands the panel in the request. A panel comes from the registered CenterPanelMaker when it builds it; the
// editor's welcome page and tab area, the code canvas, the terminal's live activity console and the vault
// panel are built in, and any other panel is a line saying it is not built yet.
class CenterPanelFactory {
public:
    virtual ~CenterPanelFactory() = default;
    // `agent`: what the terminal panel reads and asks of the agent.
    virtual QWidget* create(const CenterPanelRequest& request, WorkspaceStore& workspace,
                            const AgentViewParts& agent, QWidget* parent);

    // A panel of one centred line of text, as the column shows for a panel it cannot show.
    static QWidget* messagePanel(const QString& text, QWidget* parent);
    // "<Name> is not available in this build yet."
    static QString notAvailableText(const QString& name);
    // The name a panel goes by in that line.
    static QString panelName(MainPanel panel);
};
