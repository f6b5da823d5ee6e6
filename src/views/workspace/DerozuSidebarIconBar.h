#pragma once

#include "models/SidebarPanel.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class ChatSessionCommands;
class LiveState;
class QToolButton;
class StudioPreferences;
class WorkspaceStore;

// The row of icon buttons under the sidebar's title: five shortcuts to sidebar panels,
// then New chat, Expand sidebar and the agent panel's toggle. It keeps no state: the
// chosen panel is the workspace's, the switches are the preferences' (each stored under
// its "ws." key).
class DerozuSidebarIconBar : public QWidget {
    Q_OBJECT
public:
    struct PanelButton {
        QString symbol;
        SidebarPanel panel;
        QString help;
    };
    // The five panel buttons, left to right.
    static const QList<PanelButton>& panelButtons();
    // The sidebar's width after Expand sidebar left the flag at `expanded`.
    static double widthFor(bool expanded) { return expanded ? 420 : 260; }
    // The toggle's symbol: the panel's side that a click would bring back or put away.
    static QString agentToggleSymbol(bool agentPanelHidden);

    // `live` and `sessions`: the chat's project and the new chat that New chat starts.
    DerozuSidebarIconBar(WorkspaceStore& workspace, const LiveState& live, ChatSessionCommands& sessions,
                         StudioPreferences& prefs, QWidget* parent = nullptr);

    // A panel's button (none for the panels the bar lacks); its "selected" property says
    // whether it is highlighted.
    QToolButton* panelButton(SidebarPanel panel) const;
    QToolButton* newChatButton() const { return m_newChat; }
    QToolButton* expandButton() const { return m_expand; }
    QToolButton* agentPanelToggle() const { return m_agentToggle; }

    // The utility buttons' actions.
    void startNewChat();
    void toggleExpanded();
    void toggleAgentPanel();

    // Highlights the workspace's panel; the sidebar calls it when the panel changes.
    void refreshPanelButtons();

private:
    QToolButton* utilityButton(const QString& help);
    void refreshToggle();

    WorkspaceStore& m_workspace;
    const LiveState& m_live;
    ChatSessionCommands& m_sessions;
    StudioPreferences& m_prefs;
    QList<QToolButton*> m_panelButtons;
    // The panel the buttons show as selected: the store announces the panel at every
    // file a run opens, and restyling every button each time costs a style pass.
    std::optional<SidebarPanel> m_shownPanel;
    QToolButton* m_newChat = nullptr;
    QToolButton* m_expand = nullptr;
    QToolButton* m_agentToggle = nullptr;
};
