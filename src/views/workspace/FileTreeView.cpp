/*
 * Shows the workspace's file tree and turns clicks and menu choices into calls to the workspace
 * and the file operations. Expansion lives in the nodes: the expanded and collapsed signals write
 * it, and showCurrentTree reads it back after a model reset, when the view has forgotten its own.
 * Rename, duplicate, delete and paste ask the workspace to reload its tree, and treeRootChanged
 * brings the new root here. Menu actions hold guarded pointers, since the store or the view may be
 * gone by the time they run.
 */
#include "views/workspace/FileTreeView.h"

#include "platform/Clipboard.h"
#include "platform/Desktop.h"
#include "platform/RunBlocking.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"
#include "views/workspace/DuziveContextActions.h"
#include "views/common/FileTreeModel.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QPointer>

namespace {

// Removes the item on the pool, then rebuilds the tree whatever came of it.
QCoro::Task<> deleteAndReload(QPointer<WorkspaceStore> workspace, QString path)
{
    // The coroutine's parameters and this capture are copies, because the menu action that started
    // it returns while the removal is still running.
    auto remove = [path] { return DuziveContextActions::deleteItem(path); };
    co_await runBlocking(workspace.data(), std::move(remove));
    // The store may have been destroyed while the removal was awaited, so the guarded pointer is
    // tested again.
    if (workspace)
        co_await workspace->reloadTree();
}

// A PDF in a PDF tab, anything else through the workspace's opening by extension.
void openInWorkspace(WorkspaceStore& workspace, const QUrl& url)
{
    if (QFileInfo(url.path()).suffix().toLower() == QLatin1String("pdf"))
        workspace.openPDF(url);
    else
        (void)workspace.openFile(url);
}

} // namespace

FileTreeView::FileTreeView(WorkspaceStore& workspace, QWidget* parent) : QTreeView(parent), m_workspace(workspace)
{
    m_model = new FileTreeModel(this);
    setModel(m_model);
    setHeaderHidden(true);
    // Every row has the same height, which lets the view measure one row instead of all of them in
    // a large tree.
    setUniformRowHeights(true);
    setIndentation(14);
    // The click handler below already toggles a folder; Qt's own toggling on a double click would
    // come on top of it.
    setExpandsOnDoubleClick(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setFont(StudioFonts::system(12));
    setIconSize(QSize(14, 14));
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setStyleSheet(QStringLiteral("QTreeView { background: transparent; color: %1; }")
                      .arg(StudioTheme::primaryText().name(QColor::HexArgb)));

    // These two handlers keep the nodes up to date whether the change came from the disclosure,
    // the label or the keyboard. A model reset emits neither signal, so replacing the tree does
    // not mark its folders as collapsed.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (FileTreeNode* node = m_model->node(index))
            node->setExpanded(true);
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (FileTreeNode* node = m_model->node(index))
            node->setExpanded(false);
    });
    connect(this, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        FileTreeNode* node = m_model->node(index);
        if (!node)
            return;
        // A folder's label opens and closes it, as its disclosure does.
        if (node->isDirectory())
            setExpanded(index, !isExpanded(index));
        else
            open(*node);
    });
    connect(&m_workspace, &WorkspaceStore::treeRootChanged, this, &FileTreeView::showCurrentTree);
    // The store may already have a tree, for which no signal will come, so the first one is
    // fetched directly.
    showCurrentTree();
}

void FileTreeView::showCurrentTree()
{
    m_model->setRoot(m_workspace.treeRoot());
    if (m_model->root())
        restoreExpansion(m_model->index(0, 0));
}

// Goes down only through expanded folders. With the root and "src" expanded and "docs" collapsed,
// it opens the root and "src", then returns at "docs" without visiting its children. Files end the
// recursion the same way unless marked expanded, and even then have no rows to visit.
void FileTreeView::restoreExpansion(const QModelIndex& index)
{
    FileTreeNode* node = m_model->node(index);
    if (!node || !node->isExpanded())
        return;
    setExpanded(index, true);
    for (int row = 0, rows = m_model->rowCount(index); row < rows; ++row)
        restoreExpansion(m_model->index(row, 0, index));
}

void FileTreeView::open(const FileTreeNode& node)
{
    if (!node.isSynthetic && !node.isMissing)
        openInWorkspace(m_workspace, node.url());
}

void FileTreeView::rename(const QString& path, const QString& name)
{
    // Guarded because the completion uses the store after a modal dialog, during which other
    // events can still be handled.
    QPointer<WorkspaceStore> workspace(&m_workspace);
    DuziveContextActions::promptRename(name, [workspace, path](std::optional<QString> newName) {
        if (!newName)
            return;
        const QString renamed = DuziveContextActions::renameItem(path, *newName);
        // renameItem reports failure by returning the normalised source. Comparing with the raw
        // path would take any path that normalising alters for a successful rename and reload the
        // tree needlessly.
        if (renamed != WorkspaceBoundaryGuard::normalizeWorkspacePath(path) && workspace)
            (void)workspace->reloadTree();
    });
}

SidebarMenu::Items FileTreeView::menuFor(const FileTreeNode& node)
{
    if (node.isSynthetic || node.isMissing)
        return {};
    // Everything the actions need is copied out of the node here, while it is certain to exist.
    const QString path = node.url().toLocalFile();
    const QString name = node.name();
    const QUrl url = node.url();
    const bool isFolder = node.isDirectory();
    QPointer<WorkspaceStore> workspace(&m_workspace);
    QPointer<FileTreeView> self(this);

    SidebarMenu::Items items;
    items.append({QStringLiteral("Open"), false, [workspace, url] {
                      if (workspace)
                          openInWorkspace(*workspace, url);
                  }});
    items.append({PlatformWords::revealInFileManager(), false,
                  [path] { Desktop::reveal(WorkspaceBoundaryGuard::normalizeWorkspacePath(path)); }});
    items.append({QStringLiteral("Copy Path"), false,
                  [path] { Clipboard::copyPlainText(WorkspaceBoundaryGuard::normalizeWorkspacePath(path)); }});
    if (!isFolder)
        items.append({QStringLiteral("Copy File"), false, [path] { DuziveContextActions::copyFile(path); }});
    items.append(SidebarMenuItem::divider());
    // On a file's row the new file goes beside it: for /w/src/a.cpp the folder passed is /w/src.
    items.append({QStringLiteral("New File"), false, [workspace, path, isFolder] {
                      if (workspace)
                          (void)workspace->newFile(isFolder ? path : QFileInfo(path).absolutePath());
                  }});
    items.append({QStringLiteral("New Folder"), false, [workspace, path, isFolder] {
                      if (!workspace)
                          return;
                      if (isFolder)
                          (void)workspace->newFolder(path);
                      else if (workspace->rootURL())
                          (void)workspace->newFolder(workspace->rootURL()->toLocalFile());
                  }});
    items.append({QStringLiteral("Rename…"), false, [self, path, name] {
                      if (self)
                          self->rename(path, name);
                  }});
    // The tree is reloaded whether or not a copy was made, so the rows match the disk in either
    // case.
    items.append({QStringLiteral("Duplicate"), false, [workspace, path] {
                      DuziveContextActions::duplicateItem(path);
                      if (workspace)
                          (void)workspace->reloadTree();
                  }});
    // Duplicate and paste do their work inside the action, but the removal goes to the pool, so
    // deleting a large folder does not block the window. The returned task is dropped, as
    // deleteAndReload does the reload itself.
    items.append({QStringLiteral("Delete"), true, [workspace, path] { (void)deleteAndReload(workspace, path); }});
    if (isFolder) {
        items.append({QStringLiteral("Paste"), false, [workspace, path] {
                          DuziveContextActions::pasteFile(path);
                          if (workspace)
                              (void)workspace->reloadTree();
                      }});
    }
    return items;
}

void FileTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    // A click below the last row gives an invalid index and so a null node, and no menu opens.
    if (FileTreeNode* node = m_model->node(indexAt(event->pos())))
        SidebarMenu::popup(menuFor(*node), this, event->globalPos());
}
