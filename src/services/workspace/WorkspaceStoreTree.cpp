// The file tree of the open folder and the new folders made from it.
#include "services/workspace/WorkspaceStore.h"

#include "platform/PathText.h"
#include "platform/RunBlocking.h"
#include "services/files/FolderListing.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <utility>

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

void WorkspaceStore::publishTree(FileTreeNode::Ptr root, bool raiseRevision)
{
    m_treeRoot = std::move(root);
    Q_EMIT treeRootChanged();
    if (!raiseRevision)
        return;
    ++m_treeRevision;
    Q_EMIT treeRevisionChanged();
}

QCoro::Task<> WorkspaceStore::publishBuiltTree(bool raiseRevision)
{
    if (!m_rootURL)
        co_return;
    const QString root = m_rootURL->toLocalFile();
    const qint64 started = ++m_treeBuildsStarted;
    ++m_treeBuildsRunning;
    const qsizetype changesBefore = m_treeChangesDuringBuilds.size();
    QThread* const mainThread = thread();
    auto build = [root, mainThread] {
        FileTreeNode::Ptr built = buildTree(QUrl::fromLocalFile(root), QString(), 0);
        built->moveTreeToThread(mainThread);
        return built;
    };
    FileTreeNode::Ptr tree = co_await runBlocking(this, std::move(build));
    --m_treeBuildsRunning;
    const QStringList changedMeanwhile = m_treeChangesDuringBuilds.mid(changesBefore);
    if (m_treeBuildsRunning == 0)
        m_treeChangesDuringBuilds.clear();
    // A build that started later and ended first already shows the newer tree.
    if (started < m_treeBuildPublished)
        co_return;
    m_treeBuildPublished = started;
    publishTree(std::move(tree), raiseRevision);
    // The build may have read a folder before one of these changes reached it.
    for (const QString& path : changedMeanwhile)
        followTreeChange(path);
}

QCoro::Task<> WorkspaceStore::reloadTree()
{
    co_await publishBuiltTree(/*raiseRevision=*/true);
}

namespace {

// One entry of a listed folder to read again, as the pool reads it.
struct EntryRead {
    QString path;
    QString relative;
    int depth = 0;
    // The tree has no folder node for it, so a folder found there is built whole.
    bool buildsFolder = true;
};

// The entry with the node of the folder that shows it.
struct EntryToRead {
    FileTreeNode::Ptr folder;
    QString name;
    EntryRead read;
};

// What the disk holds at an entry, read on the pool.
struct EntryOnDisk {
    bool exists = false;
    bool isFolder = false;
    bool folderExists = true; // the folder that holds it
    FileTreeNode::Ptr folder; // the entry's tree when it is a folder to build
};

// The entry's row in a folder sorted by name, or where it would go, and whether it is there.
std::pair<int, bool> rowOfName(const QList<FileTreeNode::Ptr>& children, const QString& name, const QCollator& collator)
{
    auto at = std::lower_bound(children.cbegin(), children.cend(), name, [&](const FileTreeNode::Ptr& child, const QString& n) {
        return collator.compare(child->name(), n) < 0;
    });
    // Names the comparison holds equal ("A.txt", "a.txt") stand side by side.
    for (auto tie = at; tie != children.cend() && collator.compare((*tie)->name(), name) == 0; ++tie) {
        if ((*tie)->name() == name)
            return {int(tie - children.cbegin()), true};
        at = tie + 1;
    }
    return {int(at - children.cbegin()), false};
}

FileTreeNode::Ptr childNamed(const FileTreeNode& folder, const QString& name, const QCollator& collator)
{
    if (!folder.children())
        return nullptr;
    const auto [row, found] = rowOfName(*folder.children(), name, collator);
    return found ? folder.children()->at(row) : nullptr;
}

// The entry of the shown tree that a change at `path` touches: the first component below
// the deepest listed folder on its way. None when the tree never shows it (outside the
// root, hidden, a build folder, below the depth limit or a link that is not followed).
std::optional<EntryToRead> entryTouchedBy(const FileTreeNode::Ptr& tree, const QString& root, const QString& path,
                                          const QCollator& collator)
{
    if (!PathText::liesUnder(path, root) || path == root)
        return std::nullopt;
    const QStringList components = path.mid(root.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    FileTreeNode::Ptr folder = tree;
    QString folderPath = root;
    QString relative;
    for (qsizetype i = 0; i < components.size(); ++i) {
        const QString& name = components.at(i);
        if (name.startsWith(QLatin1Char('.')) || FolderListing::isBuildOrDependencyName(name) || !folder->children())
            return std::nullopt;
        const QString entryRelative = relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
        const FileTreeNode::Ptr child = childNamed(*folder, name, collator);
        const bool listedFolder = child && child->isDirectory() && child->children();
        if (i + 1 == components.size() || !listedFolder) {
            const bool shownFolder = child && child->isDirectory();
            if (i + 1 < components.size() && shownFolder)
                return std::nullopt; // a folder shown but not listed
            return EntryToRead{folder, name, {PathText::join(folderPath, name), entryRelative, int(i) + 1, !shownFolder}};
        }
        folder = child;
        folderPath = PathText::join(folderPath, name);
        relative = entryRelative;
    }
    return std::nullopt;
}

} // namespace

void WorkspaceStore::followTreeChange(const QString& path)
{
    if (!m_rootURL)
        return;
    if (path.isEmpty() || path == m_rootURL->toLocalFile()) {
        (void)reloadTree();
        return;
    }
    if (m_treeBuildsRunning > 0)
        m_treeChangesDuringBuilds.append(path);
    if (m_treeChangesQueued.contains(path))
        return;
    m_treeChangesQueued.insert(path);
    m_treeChangesWaiting.append(path);
    if (!m_applyingTreeChanges)
        (void)applyTreeChanges();
}

QCoro::Task<> WorkspaceStore::applyTreeChanges()
{
    m_applyingTreeChanges = true;
    const QCollator collator = FolderListing::nameCollator();
    while (!m_treeChangesWaiting.isEmpty()) {
        const QStringList paths = std::exchange(m_treeChangesWaiting, {});
        m_treeChangesQueued.clear();
        // Without a tree the build on its way reads the disk after these changes, or
        // takes them over when it read it before.
        const FileTreeNode::Ptr tree = m_treeRoot;
        if (!tree)
            break;
        const QString root = tree->url().toLocalFile();
        QList<EntryToRead> entries;
        QSet<QString> seen;
        for (const QString& path : paths) {
            std::optional<EntryToRead> entry = entryTouchedBy(tree, root, path, collator);
            if (entry && !seen.contains(entry->read.path)) {
                seen.insert(entry->read.path);
                entries.append(std::move(*entry));
            }
        }
        if (entries.isEmpty())
            continue;

        QThread* const mainThread = thread();
        QList<EntryRead> toRead;
        for (const EntryToRead& entry : std::as_const(entries))
            toRead.append(entry.read);
        auto read = [toRead, mainThread] {
            QList<EntryOnDisk> onDisk;
            onDisk.reserve(toRead.size());
            for (const EntryRead& entry : toRead) {
                const QFileInfo info(entry.path);
                EntryOnDisk disk{info.exists(), info.isDir(), true, nullptr};
                if (!disk.exists)
                    disk.folderExists = QFileInfo(PathText::parent(entry.path)).isDir();
                if (disk.isFolder && entry.buildsFolder) {
                    disk.folder = plainNode(entry.path, entry.relative, entry.depth,
                                            FolderListing::FolderChain::start(entry.path));
                    disk.folder->moveTreeToThread(mainThread);
                }
                onDisk.append(std::move(disk));
            }
            return onDisk;
        };
        const QList<EntryOnDisk> found = co_await runBlocking(this, std::move(read));
        if (m_treeRoot != tree) {
            // A new tree came meanwhile (another folder, or a rebuild): read again into it.
            for (const QString& path : paths)
                followTreeChange(path);
            continue;
        }
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const EntryToRead& entry = entries.at(i);
            const EntryOnDisk& disk = found.at(i);
            if (!entry.folder->children())
                continue;
            const auto [row, shown] = rowOfName(*entry.folder->children(), entry.name, collator);
            const FileTreeNode::Ptr current = shown ? entry.folder->children()->at(row) : nullptr;
            if (current && disk.exists && current->isDirectory() == disk.isFolder)
                continue; // a file written again, or a folder the tree shows already
            if (current)
                entry.folder->removeChild(row);
            if (!disk.folderExists) {
                // The folder went with it: its own entry goes next, up to the open folder,
                // which is then read again whole.
                followTreeChange(PathText::parent(entry.read.path));
                continue;
            }
            if (!disk.exists)
                continue;
            entry.folder->insertChild(row, disk.folder ? disk.folder
                                                       : FileTreeNode::make(QUrl::fromLocalFile(entry.read.path),
                                                                            entry.read.relative, disk.isFolder, false));
        }
    }
    m_applyingTreeChanges = false;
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
