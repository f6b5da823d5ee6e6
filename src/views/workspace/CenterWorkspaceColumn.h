#pragma once

#include "views/workspace/AgentViewParts.h"
#include "views/workspace/CenterPanelFactory.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class CenterRunOutputView;
class StudioPreferences;
class TerminalShellHost;
class WorkspaceStore;

// The middle column of the main window: the panel that the workspace's `mainPanel` names
// (the welcome page instead of an empty editor) and, while the user keeps it open, the
// run-output panel under a divider that sets its height.
//
// The divider is the window's one resize handle; the window hands the column a maker for
// it (`DividerFactory`) bound to the output height with the range the column computes.
// Without one the divider is a plain line.
class CenterWorkspaceColumn : public QWidget {
    Q_OBJECT

public:
    // What the divider reads and writes. `write` stores the height as given; the handle
    // clamps to [minimum, maximum()] itself, and `maximum()` follows the column's height.
    struct OutputHeightBinding {
        std::function<double()> read;
        std::function<void(double)> write;
        double minimum = 72;
        std::function<double()> maximum;
    };
    using DividerFactory = std::function<QWidget*(const OutputHeightBinding& binding, QWidget* parent)>;

    // `agent`: what the run-output panel and the factory's panels read and ask of the agent.
    CenterWorkspaceColumn(WorkspaceStore& workspace, const AgentViewParts& agent, StudioPreferences& preferences,
                          std::unique_ptr<CenterPanelFactory> factory = nullptr,
                          DividerFactory dividerFactory = nullptr, QWidget* parent = nullptr);
    ~CenterWorkspaceColumn() override;

    // The panel shown now (the welcome page, an editor area, the browser ...), once a
    // switch asked for and not made yet is made.
    QWidget* currentPanel();
    // Null while the output panel is hidden.
    QWidget* outputDivider() const;
    CenterRunOutputView* outputView() const;
    // The terminal panel's shell, kept while the column lives.
    TerminalShellHost& terminalShell() const { return *m_terminalShell; }

    // Tallest output panel a divider may set in a column `columnHeight` high.
    static double outputHeightMaximum(double columnHeight);
    static constexpr double kOutputHeightMinimum = 72;
    // The folder the vault panel shows: the open folder, else the install layout's
    // projects folder, else the default install root's "Projects".
    static QString vaultProjectRoot(const std::optional<QUrl>& rootURL);

private:
    CenterPanelRequest currentRequest() const;
    void showPanel();
    // The store's requests are gathered until a frame passes without one (three frames
    // at most) and only the last one is shown: an agent's step that writes a file asks
    // for the canvas and then for the editor, and switching to each in turn cost the
    // window more than the rest of the step.
    void requestRefresh();
    void refreshPanelIfNeeded();
    void showOutput();
    void retire(QWidget* widget);
    // What holds `panel` in this column: the scroll area around it, or the panel itself.
    QWidget* holderOf(QWidget* panel) const;
    QWidget* hold(QWidget* panel, MainPanel kind);

    WorkspaceStore& m_workspace;
    const AgentViewParts m_agent;
    StudioPreferences& m_preferences;
    std::unique_ptr<CenterPanelFactory> m_factory;
    DividerFactory m_dividerFactory;
    TerminalShellHost* m_terminalShell = nullptr;
    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_divider;
    QPointer<CenterRunOutputView> m_output;
    CenterPanelRequest m_shown; // what m_panel was made for
    bool m_refreshPending = false;
    QTimer m_refreshTimer;
    QElapsedTimer m_firstRequest;
    static constexpr int kSwitchDelayMs = 16;
    static constexpr int kSwitchWaitMostMs = 50;
    // The live activity panel, the canvas and the editor area while another panel is
    // shown: they follow the run, the canvas document and the tabs either way, and a run
    // that moves between them at every step (a written file shows on the canvas, then
    // opens in the editor) would otherwise build them, with the whole log and every tab,
    // again each time.
    static bool keptWhileHidden(const CenterPanelRequest& request);
    std::map<MainPanel, QPointer<QWidget>> m_kept;
    // Panels let go of but not yet deleted: they watch the workspace and other stores,
    // so none may outlive this column, even when no event loop runs after it.
    QList<QPointer<QWidget>> m_retired;
    class QVBoxLayout* m_layout = nullptr;
};
