#pragma once

#include "models/MainPanel.h"
#include "models/SidebarPanel.h"
#include "views/workspace/AgentViewParts.h"
#include "views/workspace/WorkspaceColumnWidths.h"

#include <QPointer>
#include <QString>
#include <QToolBar>
#include <QWidget>

class AgentCenterView;
class CenterWorkspaceColumn;
class DerozuSidebarView;
class ModelRegistry;
class PanelResizeHandle;
class QAction;
class QLabel;
class QToolButton;
class StudioPreferences;
class WorkspaceStore;
enum class StudioThemeMode;

// The whole content of the main window: the sidebar, the centre column and the agent
// column in one row, with a divider between neighbours. The widths, whether the agent
// column shows, and the output panel's state live in the studio preferences, so every
// change (each step of a drag too) is stored at once and survives a restart.
//
// The row is framed to exactly the view's size. What a window too narrow for the stored
// widths shows is `WorkspaceColumnWidths`' order of giving way: the status column inside
// the agent column first, then the sidebar, then the centre and the chat evenly, so that
// the chat keeps as much room as the centre. The stored widths stay. The view's minimum
// width is the sum of the columns' minimums.
//
// While shown, the view reacts to a few changes (never to the values it first shows):
// a run starting brings the agent column and the output panel forward and widens the
// agent column, the agent column coming back widens it, the canvas opens the output
// panel, and an opened output panel gets a usable height. Reactions chain: one that
// changes a preference triggers the reaction to that preference.
//
// The window adds `toolBar()` to itself; the view sets the window's title and colours.
class MainWorkspaceView : public QWidget {
    Q_OBJECT
public:
    // `agent`: what the three columns read and ask of the agent engine.
    MainWorkspaceView(WorkspaceStore& workspace, const AgentViewParts& agent, ModelRegistry& registry,
                      StudioPreferences& prefs, QWidget* parent = nullptr);
    ~MainWorkspaceView() override;

    static constexpr double sidebarMinWidth = WorkspaceColumnWidths::sidebarMinWidth;
    static constexpr double sidebarMaxWidth = WorkspaceColumnWidths::sidebarMaxWidth;
    static constexpr double centreMinWidth = WorkspaceColumnWidths::centreMinWidth;
    static constexpr double centreRoomWidth = WorkspaceColumnWidths::centreRoomWidth;
    static constexpr double agentMinWidth = WorkspaceColumnWidths::agentMinWidth;
    static constexpr int minimumWidth = WorkspaceColumnWidths::minimumWidth;
    // Room under the toolbar for the sidebar's list heads, the welcome page over an open
    // output panel and the chat's header and input.
    static constexpr int minimumHeight = 560;

    static double agentMaxWidth(double windowWidth) { return WorkspaceColumnWidths::agentMaxWidth(windowWidth); }
    // The widest the agent divider drags to: the window's maximum, or what the window
    // gives the agent column where that is more (a narrow window shares it evenly).
    double agentMaxWidth() const;
    // The columns as this view's width shows them.
    WorkspaceColumnWidths columnWidths() const;
    double shownAgentWidth() const { return columnWidths().agent; }
    double shownSidebarWidth() const { return columnWidths().sidebar; }

    // "DUZIVE " and the application's version, "3.9" when it has none.
    static QString appVersionTitle();
    static QString versionTitle(const QString& version);
    // Light only when asked for; system follows the dark studio look.
    static bool usesLightScheme(StudioThemeMode mode);

    QToolBar* toolBar() const { return m_toolBar; }
    DerozuSidebarView* sidebar() const { return m_sidebar; }
    PanelResizeHandle* sidebarDivider() const { return m_sidebarDivider; }
    CenterWorkspaceColumn* centreColumn() const { return m_centre; }
    PanelResizeHandle* agentDivider() const { return m_agentDivider; }
    AgentCenterView* agentColumn() const { return m_agentColumn; }
    QAction* openFolderAction() const { return m_openFolder; }
    QAction* saveAction() const { return m_save; }
    QAction* browserAction() const { return m_browser; }
    QAction* terminalAction() const { return m_terminal; }
    QAction* canvasAction() const { return m_canvas; }
    QToolButton* fastSegment() const { return m_fast; }
    QToolButton* maxSegment() const { return m_max; }
    QLabel* modelLabel() const { return m_modelLabel; }
    QLabel* statusLabel() const { return m_statusLabel; }

Q_SIGNALS:
    // The view came on screen and applied the launch project policy; whoever wires the
    // workspace at its first showing does it here, while the sidebar still holds its
    // panel changes, so the first frame builds only the panel the start ends on.
    void appeared();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildToolBar();
    QAction* panelButton(const QString& title, SidebarPanel panel, const QString& icon);
    void layoutRow();
    void refreshModeSegments();
    void refreshModelLabel();
    void refreshStatusLabel();
    void applyColourScheme();
    void snapshotObserved();

    void onRunningChanged();
    void onAgentPanelHiddenChanged();
    void onMainPanelChanged();
    void onOutputPanelVisibleChanged();

    WorkspaceStore& m_workspace;
    const AgentViewParts m_agent;
    ModelRegistry& m_registry;
    StudioPreferences& m_prefs;

    DerozuSidebarView* m_sidebar = nullptr;
    PanelResizeHandle* m_sidebarDivider = nullptr;
    QWidget* m_centreSlot = nullptr; // clips the centre column when the row is too narrow
    CenterWorkspaceColumn* m_centre = nullptr;
    PanelResizeHandle* m_agentDivider = nullptr;
    AgentCenterView* m_agentColumn = nullptr;

    QPointer<QToolBar> m_toolBar; // the window may delete it first
    QAction* m_openFolder = nullptr;
    QAction* m_save = nullptr;
    QAction* m_browser = nullptr;
    QAction* m_terminal = nullptr;
    QAction* m_canvas = nullptr;
    QToolButton* m_fast = nullptr;
    QToolButton* m_max = nullptr;
    QLabel* m_modelLabel = nullptr;
    QLabel* m_statusLabel = nullptr;

    // Reactions run only on a change seen while shown: the values last seen.
    bool m_appeared = false;
    bool m_seenRunning = false;
    bool m_seenAgentPanelHidden = false;
    MainPanel m_seenMainPanel = MainPanel::editor;
    bool m_seenOutputVisible = false;
};
