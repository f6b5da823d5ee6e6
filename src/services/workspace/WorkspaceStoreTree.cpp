// The file tree of the open folder and the new folders made from it.
#include "services/workspace/WorkspaceStore.h"

#include "platform/PathText.h"
#include "platform/RunBlocking.h"
#include "services/files/FolderListing.h"
#include "services/xcode/XcodeProjectNavigator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

constexpr int kDeepestListedDepth = 31;

FileTreeNode::Ptr plainNode(const QString& path, const QString& relative, int depth,
                            const FolderListing::FolderChain& chain)
{
    const bool isFolder = QFileInfo(path).isDir();
    FileTreeNode::Ptr node = FileTreeNode::make(QUrl::fromLocalFile(path), relative, isFolder, relative.isEmpty());
    if (!isFolder || depth > kDeepestListedDepth)
        return node;
    QFileInfoList entries = FolderListing::visibleEntries(path);
    FolderListing::sortByName(entries);
    QList<FileTreeNode::Ptr> children;
    for (const QFileInfo& entry : entries) {
        if (FolderListing::isBuildOrDependencyName(entry.fileName()))
            continue;
        const QString entryRelative = relative.isEmpty() ? entry.fileName() : relative + QLatin1Char('/') + entry.fileName();
        const std::optional<FolderListing::FolderChain> inner = entry.isDir() ? chain.enter(entry) : chain;
        if (!inner) {
            // A link back into the walk: shown as a folder, never listed.
            children.append(FileTreeNode::make(QUrl::fromLocalFile(entry.filePath()), entryRelative, true, false));
            continue;
        }
        children.append(plainNode(entry.filePath(), entryRelative, depth + 1, *inner));
    }
    node->setChildren(children);
    return node;
}

} // namespace

FileTreeNode::Ptr WorkspaceStore::buildTree(const QUrl& url, const QString& relative, int depth)
{
    const QString path = url.toLocalFile();
    return plainNode(path, relative, depth, FolderListing::FolderChain::start(path));
}

FileTreeNode::Ptr WorkspaceStore::treeOf(const QString& root)
{
    if (XcodeProjectNavigator::isXcodeProject(root)) {
        if (FileTreeNode::Ptr navigator = XcodeProjectNavigator::buildTree(root))
            return navigator;
    }
    return buildTree(QUrl::fromLocalFile(root), QString(), 0);
}

void WorkspaceStore::publishTree(FileTreeNode::Ptr root, bool raiseRevision)
{
    m_treeRoot = std::move(root);
    Q_EMIT treeRootChanged();
    if (!raiseRevision)
        return;
    ++m_treeRevision;
    Q_EMIT treeRevisionChanged();
}

QCoro::Task<> WorkspaceStore::publishBuiltTree(TreeKind kind, bool raiseRevision)
{
    if (!m_rootURL)
        co_return;
    const QString root = m_rootURL->toLocalFile();
    const qint64 started = ++m_treeBuildsStarted;
    QThread* const mainThread = thread();
    auto build = [root, kind, mainThread] {
        FileTreeNode::Ptr built = kind == TreeKind::plain ? buildTree(QUrl::fromLocalFile(root), QString(), 0) : treeOf(root);
        built->moveTreeToThread(mainThread);
        return built;
    };
    FileTreeNode::Ptr tree = co_await runBlocking(this, std::move(build));
    // A build that started later and ended first already shows the newer tree.
    if (started < m_treeBuildPublished)
        co_return;
    m_treeBuildPublished = started;
    publishTree(std::move(tree), raiseRevision);
}

QCoro::Task<> WorkspaceStore::reloadTree()
{
    co_await publishBuiltTree(TreeKind::forFolder, /*raiseRevision=*/true);
}

QCoro::Task<> WorkspaceStore::newFolder(std::optional<QString> folder)
{
    const QString target = folder ? *folder : (m_rootURL ? m_rootURL->toLocalFile() : QString());
    if (target.isEmpty())
        co_return;
    const QString path = PathText::join(target, QStringLiteral("NewFolder"));
    // An existing folder counts as made; any other failure leaves the tree as it was.
    auto make = [path] { return QDir().mkpath(path); };
    co_await runBlocking(this, std::move(make));
    co_await reloadTree();
}
