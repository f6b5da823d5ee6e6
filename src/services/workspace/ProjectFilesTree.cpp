#include "services/workspace/ProjectFilesTree.h"

#include "platform/PathText.h"
#include "services/files/FolderListing.h"
#include "services/workspace/WorkspaceStore.h"
#include "services/xcode/XcodeProjectNavigator.h"

#include <QHash>
#include <QSet>

namespace ProjectFilesTree {

namespace {

// The files and folders the navigator shows, by path. Its grouping nodes stand for none:
// a group of the project file holds its members, not every entry of its folder.
void collectHeld(const FileTreeNode& node, QSet<QString>& held)
{
    if (!node.isSynthetic && !node.isMissing)
        held.insert(node.url().toLocalFile());
    if (!node.children())
        return;
    for (const FileTreeNode::Ptr& child : *node.children())
        collectHeld(*child, held);
}

// Drops from a listed folder what the navigator shows already. True when the folder had
// entries and every one of them is shown there: it has nothing of its own to show.
bool dropHeld(FileTreeNode& folder, const QSet<QString>& held)
{
    if (!folder.children() || folder.children()->isEmpty())
        return false;
    QList<FileTreeNode::Ptr> kept;
    bool dropped = false;
    for (const FileTreeNode::Ptr& child : *folder.children()) {
        if (held.contains(child->url().toLocalFile()) || dropHeld(*child, held)) {
            dropped = true;
            continue;
        }
        kept.append(child);
    }
    if (dropped)
        folder.setChildren(kept);
    return dropped && kept.isEmpty();
}

// The root's entries the navigator does not hold, each as the plain tree shows it.
FileTreeNode::Ptr otherFiles(const QString& root, const QSet<QString>& held)
{
    FileTreeNode::Ptr group = FileTreeNode::make(QUrl::fromLocalFile(PathText::join(root, QStringLiteral("Other Files"))),
                                                 QString(kOtherFilesId), true, true);
    group->isSynthetic = true;
    group->iconName = QStringLiteral("tray.full.fill");
    // The plain tree of the root, of which the group takes the entries.
    const FileTreeNode::Ptr plain = WorkspaceStore::buildTree(QUrl::fromLocalFile(root), QString(), 0);
    dropHeld(*plain, held);
    group->setChildren(plain->children() ? *plain->children() : QList<FileTreeNode::Ptr>{});
    return group;
}

} // namespace

Built build(const QString& root)
{
    const auto plain = [&root] { return WorkspaceStore::buildTree(QUrl::fromLocalFile(root), QString(), 0); };
    if (!XcodeProjectNavigator::isXcodeProject(root))
        return {plain(), {}};
    QString problem;
    FileTreeNode::Ptr tree = XcodeProjectNavigator::buildTree(root, &problem);
    if (!tree)
        return {plain(), QStringLiteral("The Xcode project cannot be shown as a project (%1); the folder is shown as it is "
                                        "on disk.")
                             .arg(problem)};
    QSet<QString> held;
    for (const FileTreeNode::Ptr& node : *tree->children())
        collectHeld(*node, held);
    QList<FileTreeNode::Ptr> rows{otherFiles(root, held)};
    rows.append(*tree->children());
    tree->setChildren(rows);
    return {tree, {}};
}

bool isNavigatorTree(const FileTreeNode::Ptr& root)
{
    return root && root->children() && !root->children()->isEmpty() && root->children()->first()->isSynthetic &&
           root->children()->first()->id() == kOtherFilesId;
}

void keepExpansion(const FileTreeNode& shown, FileTreeNode& built)
{
    if (!shown.children() || !built.children())
        return;
    QHash<QString, const FileTreeNode*> before;
    for (const FileTreeNode::Ptr& child : *shown.children())
        before.insert(child->id(), child.get());
    for (const FileTreeNode::Ptr& child : *built.children()) {
        const FileTreeNode* was = before.value(child->id());
        if (!was)
            continue;
        child->setExpanded(was->isExpanded());
        keepExpansion(*was, *child);
    }
}

} // namespace ProjectFilesTree
