#pragma once

#include <QWidget>

class FileTreeView;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class WorkspaceStore;

// The Files panel: "FILES" with New File, New Folder and Refresh, then the open folder's
// tree, or "No folder open" with "Open Folder…" (or, for an open folder that is gone from
// disk, a line that says so). Above the tree, the workspace's tree notice while it has one
// (an Xcode project shown plain because its project file is damaged). It loads nothing:
// the workspace builds and rebuilds the tree.
class FilesSidebarDetail : public QWidget {
    Q_OBJECT
public:
    explicit FilesSidebarDetail(WorkspaceStore& workspace, QWidget* parent = nullptr);

    QToolButton* newFileButton() const { return m_newFile; }
    QToolButton* newFolderButton() const { return m_newFolder; }
    QToolButton* refreshButton() const { return m_refresh; }
    QPushButton* openFolderButton() const { return m_openFolder; }
    FileTreeView* tree() const { return m_tree; }
    // Whether the empty state shows instead of the tree, and its line.
    bool showsEmptyState() const;
    QString emptyStateText() const;
    QLabel* treeNotice() const { return m_treeNotice; }

private:
    void refreshBody();
    void refreshTreeNotice();

    WorkspaceStore& m_workspace;
    QToolButton* m_newFile = nullptr;
    QToolButton* m_newFolder = nullptr;
    QToolButton* m_refresh = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyText = nullptr;
    QPushButton* m_openFolder = nullptr;
    FileTreeView* m_tree = nullptr;
    QLabel* m_treeNotice = nullptr;
};
