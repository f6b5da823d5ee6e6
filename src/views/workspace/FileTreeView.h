#pragma once

#include "views/workspace/SidebarMenu.h"

#include <QTreeView>

class FileTreeModel;
class FileTreeNode;
class WorkspaceStore;

// The rows of the workspace's file tree: a folder's disclosure reads and writes its
// node's expansion, a tap on a file opens it, and every row has the file menu. Each new
// tree (every rebuild) shows with its nodes' own expansion, as freshly built.
class FileTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit FileTreeView(WorkspaceStore& workspace, QWidget* parent = nullptr);

    FileTreeModel* treeModel() const { return m_model; }
    // Shows the workspace's current tree.
    void showCurrentTree();

    // The row's menu: none for a synthetic node or one missing from disk; "Copy File" for files, "Paste" for
    // folders. The actions hold the node's path, not the node, so they stay valid when
    // the tree is rebuilt meanwhile.
    SidebarMenu::Items menuFor(const FileTreeNode& node);
    // A tap or "Open": a PDF in a PDF tab, anything else through the workspace's opening;
    // nothing for a synthetic node or one missing from disk.
    void open(const FileTreeNode& node);
    // Asks for a new name; the tree is rebuilt only when the item was renamed.
    void rename(const QString& path, const QString& name);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void restoreExpansion(const QModelIndex& index);

    WorkspaceStore& m_workspace;
    FileTreeModel* m_model = nullptr;
};
