#pragma once

#include "models/FileTreeNode.h"

#include <QTreeView>
#include <QUrl>
#include <functional>

class FileTreeModel;

// The file tree of the active sub-project in the canvas's column: the entries of its
// folder, through the same tree model and nodes as the Files sidebar (the workspace's
// own nodes when the folder is in its tree). Folders start open down to kOpenDepth
// levels, and so does a folder that comes later; that openness is this view's own and never written to the nodes, so the Files
// tree keeps what the user opened there. A press on a folder opens or closes it, on a
// file opens the file through `onOpen`; a grouping node or an entry missing from disk
// does nothing. No selection, no menu.
class SubProjectTreeView : public QTreeView {
    Q_OBJECT
public:
    static constexpr int kOpenDepth = 6;

    explicit SubProjectTreeView(QWidget* parent = nullptr);

    FileTreeModel* treeModel() const { return m_model; }
    // Shows the entries of `folder` (none: nothing), all folders open as above.
    void showFolder(FileTreeNode::Ptr folder);
    FileTreeNode::Ptr shownFolder() const;
    void setOnOpen(std::function<void(const QUrl&)> onOpen) { m_onOpen = std::move(onOpen); }
    // A press on a row, as a click does it.
    void press(const QModelIndex& index);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    FileTreeModel* m_model = nullptr;
    std::function<void(const QUrl&)> m_onOpen;
};
