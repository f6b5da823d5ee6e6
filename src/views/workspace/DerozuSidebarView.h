#pragma once

#include "models/SidebarPanel.h"

#include <QList>
#include <QWidget>

class ChatHistoryCommands;
class DerozuSidebarIconBar;
class HeightCachedLabel;
class QFrame;
class LineClampedLabel;
class LiveState;
class QToolButton;
class QVBoxLayout;
class SidebarPanelRow;
class StudioPreferences;
class WorkspaceStore;

// The workspace sidebar, the left-hand column of the main window; the main window sets
// its width. From the top: the workspace's title, the icon bar, one row per sidebar
// panel (all nine, always), and the chosen panel's detail. The chosen panel is the
// workspace's; the view keeps none of its own, so rows and icon bar always agree.
// Choosing another panel builds its detail anew.
class DerozuSidebarView : public QWidget {
    Q_OBJECT
public:
    // `live` and `chats`: what the icon bar and the Repositories panel show and ask of
    // the chat sessions.
    DerozuSidebarView(WorkspaceStore& workspace, const LiveState& live, ChatHistoryCommands& chats,
                      StudioPreferences& prefs, QWidget* parent = nullptr);

    // The line shown for a panel whose detail this build does not have.
    static QString unavailableText(SidebarPanel panel);

    LineClampedLabel* titleLabel() const { return m_title; }
    // Why the folder shown is not the one chosen; hidden while there is nothing to say.
    QWidget* folderNotice() const { return m_folderNoticeHolder; }
    QString folderNoticeText() const;
    DerozuSidebarIconBar* iconBar() const { return m_iconBar; }
    QToolButton* agentPanelToggle() const;
    SidebarPanelRow* panelRow(SidebarPanel panel) const;
    // The detail shown now.
    QWidget* detail() const { return m_detail; }
    SidebarPanel detailPanel() const { return m_detailPanel; }

    // While held, the panel's changes wait and the sidebar shows the panel the workspace
    // has on release, once: the window's first showing changes the panel more than once
    // before its first frame, and only the last is ever seen.
    void holdPanelChanges(bool hold);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeDetail(SidebarPanel panel);
    QWidget* makeFolderNotice();
    void refreshFolderNotice();
    void refreshRows();
    void refreshDetail();
    void showPanelChange();

    WorkspaceStore& m_workspace;
    const LiveState& m_live;
    ChatHistoryCommands& m_chats;
    StudioPreferences& m_prefs;
    LineClampedLabel* m_title = nullptr;
    QWidget* m_folderNoticeHolder = nullptr;
    QFrame* m_folderNotice = nullptr;
    HeightCachedLabel* m_folderNoticeText = nullptr;
    DerozuSidebarIconBar* m_iconBar = nullptr;
    QList<SidebarPanelRow*> m_rows;
    QVBoxLayout* m_detailSlot = nullptr;
    QWidget* m_detail = nullptr;
    SidebarPanel m_detailPanel = SidebarPanel::chats;
    bool m_holdingChanges = false;
    bool m_changeWaiting = false;
};
