// The file tree of the open folder and the new folders made from it.
#include "services/workspace/WorkspaceStore.h"

#include "platform/PathText.h"
#include "platform/RunBlocking.h"
#include "services/files/FolderListing.h"
#include "services/foundation/StudioLog.h"
#include "services/workspace/ProjectFilesTree.h"
#include "services/workspace/WorkspaceFolderWatcher.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

constexpr int kDeepestListedDepth = 31;
// A folder whose listing changed by this many entries is listed once more when quiet.
constexpr qsizetype kLargeListingChange = 1000;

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
    const qsizetype changesBefore = m_entryChanges.duringBuilds.size();
    const qsizetype listingsBefore = m_listingChanges.duringBuilds.size();
    QThread* const mainThread = thread();
    auto build = [root, mainThread] {
        ProjectFilesTree::Built built = ProjectFilesTree::build(root);
        built.tree->moveTreeToThread(mainThread);
        return built;
    };
    ProjectFilesTree::Built built = co_await runBlocking(this, std::move(build));
    FileTreeNode::Ptr tree = std::move(built.tree);
    --m_treeBuildsRunning;
    const QStringList changedMeanwhile = m_entryChanges.duringBuilds.mid(changesBefore);
    const QStringList listedMeanwhile = m_listingChanges.duringBuilds.mid(listingsBefore);
    if (m_treeBuildsRunning == 0) {
        m_entryChanges.duringBuilds.clear();
        m_listingChanges.duringBuilds.clear();
    }
    // A build that started later and ended first already shows the newer tree.
    if (started < m_treeBuildPublished)
        co_return;
    m_treeBuildPublished = started;
    // Built again because the disk changed (an Xcode project's navigator is followed so):
    // what the user opened stays open. A reload shows the tree as freshly built.
    if (!raiseRevision && m_treeRoot && tree && m_treeRoot->url() == tree->url())
        ProjectFilesTree::keepExpansion(*m_treeRoot, *tree);
    setTreeNotice(built.notice);
    publishTree(std::move(tree), raiseRevision);
    // The build may have read a folder before one of these changes reached it.
    for (const QString& path : changedMeanwhile)
        followTreeChange(path);
    followFolderListings(listedMeanwhile);
}

void WorkspaceStore::setTreeNotice(const QString& notice)
{
    if (notice == m_treeNotice)
        return;
    m_treeNotice = notice;
    if (!notice.isEmpty())
        StudioLog::warn(notice);
    Q_EMIT treeNoticeChanged();
}

QCoro::Task<> WorkspaceStore::reloadTree()
{
    co_await publishBuiltTree(/*raiseRevision=*/true);
}

QCoro::Task<> WorkspaceStore::followNavigatorTree()
{
    // One build at a time; whatever changed while it read the disk brings one more.
    if (m_navigatorBuilding) {
        m_navigatorBuildWanted = true;
        co_return;
    }
    m_navigatorBuilding = true;
    do {
        m_navigatorBuildWanted = false;
        co_await publishBuiltTree(/*raiseRevision=*/false);
    } while (m_navigatorBuildWanted && m_rootURL);
    m_navigatorBuilding = false;
    Q_EMIT treeFollowedDisk();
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

// A listed folder of the shown tree to list again, as the pool reads it.
struct ListingRead {
    QString path;
    QString relative;
    int depth = 0;
    // The entries the tree shows there, by name: whether each is a folder.
    QHash<QString, bool> shown;
};

struct ListingToRead {
    FileTreeNode::Ptr folder;
    ListingRead read;
};

// One entry of a folder as listed on the pool: a node made there for an entry the tree
// does not show yet (a new folder whole), none for one it shows already.
struct ListedEntry {
    QString name;
    bool isFolder = false;
    FileTreeNode::Ptr made;
};

struct ListingOnDisk {
    bool exists = false;
    QList<ListedEntry> entries;
};

// The node of a folder the shown tree lists at `path` (the root too); none for any other
// path.
std::optional<ListingToRead> listingAt(const FileTreeNode::Ptr& tree, const QString& root, const QString& path,
                                       const QCollator& collator)
{
    if (!tree->children())
        return std::nullopt;
    if (path == root)
        return ListingToRead{tree, {root, QString(), 0, {}}};
    if (!PathText::liesUnder(path, root))
        return std::nullopt;
    const QStringList components = path.mid(root.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    FileTreeNode::Ptr folder = tree;
    QString relative;
    for (const QString& name : components) {
        folder = childNamed(*folder, name, collator);
        if (!folder || !folder->isDirectory() || !folder->children())
            return std::nullopt;
        relative = relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
    }
    return ListingToRead{folder, {path, relative, int(components.size()), {}}};
}

} // namespace

FileTreeNode::Ptr WorkspaceStore::listedFolderNode(const QString& path) const
{
    if (!m_treeRoot)
        return nullptr;
    const QString root = m_treeRoot->url().toLocalFile();
    if (path == root)
        return m_treeRoot->isDirectory() ? m_treeRoot : nullptr;
    if (ProjectFilesTree::isNavigatorTree(m_treeRoot))
        return nullptr;
    const std::optional<ListingToRead> listing = listingAt(m_treeRoot, root, path, FolderListing::nameCollator());
    return listing ? listing->folder : nullptr;
}

namespace {

ListingOnDisk listAgain(const ListingRead& listing, QThread* mainThread)
{
    ListingOnDisk disk;
    disk.exists = QFileInfo(listing.path).isDir();
    if (!disk.exists)
        return disk;
    QFileInfoList entries = FolderListing::visibleEntries(listing.path);
    FolderListing::sortByName(entries);
    for (const QFileInfo& entry : std::as_const(entries)) {
        const QString name = entry.fileName();
        if (FolderListing::isBuildOrDependencyName(name))
            continue;
        ListedEntry listed{name, entry.isDir(), nullptr};
        const auto shown = listing.shown.constFind(name);
        if (shown == listing.shown.constEnd() || *shown != listed.isFolder) {
            const QString relative = listing.relative.isEmpty() ? name : listing.relative + QLatin1Char('/') + name;
            listed.made = plainNode(entry.filePath(), relative, listing.depth + 1,
                                    FolderListing::FolderChain::start(entry.filePath()));
            listed.made->moveTreeToThread(mainThread);
        }
        disk.entries.append(std::move(listed));
    }
    return disk;
}

// The folder's children as listed: the nodes it shows kept, the new ones as made. None
// when an entry the pool took as shown is not shown any more (changed meanwhile).
std::optional<QList<FileTreeNode::Ptr>> listedChildren(const FileTreeNode& folder, const ListingOnDisk& disk)
{
    QHash<QString, FileTreeNode::Ptr> shown;
    for (const FileTreeNode::Ptr& child : *folder.children())
        shown.insert(child->name(), child);
    QList<FileTreeNode::Ptr> children;
    children.reserve(disk.entries.size());
    for (const ListedEntry& entry : disk.entries) {
        if (entry.made) {
            children.append(entry.made);
            continue;
        }
        const FileTreeNode::Ptr kept = shown.value(entry.name);
        if (!kept || kept->isDirectory() != entry.isFolder)
            return std::nullopt;
        children.append(kept);
    }
    return children;
}

} // namespace

void WorkspaceStore::followFolderListings(const QStringList& folders)
{
    for (const QString& folder : folders)
        followFolderListing(folder);
}

void WorkspaceStore::followFolderListing(const QString& folder)
{
    if (!m_rootURL)
        return;
    // An open folder that is gone shows so; anything it hears (the folder back in its
    // parent) reads it again whole.
    if (m_treeRoot && !m_treeRoot->isDirectory()) {
        (void)reloadTree();
        return;
    }
    // An Xcode project's navigator does not mirror the folder's listing: it is built again.
    if (ProjectFilesTree::isNavigatorTree(m_treeRoot)) {
        (void)followNavigatorTree();
        return;
    }
    // Its parent changed: the open folder is listed again, which finds it when it went.
    const QString root = m_treeRoot ? m_treeRoot->url().toLocalFile() : QString();
    const QString listed = !root.isEmpty() && folder == PathText::parent(root) ? root : folder;
    if (m_listingChanges.add(listed, m_treeBuildsRunning > 0) && !m_applyingTreeChanges)
        (void)applyTreeChanges();
}

QStringList WorkspaceStore::watchedFolders() const
{
    return m_folderWatcher->watched();
}

QStringList WorkspaceStore::watchListedFolders()
{
    QStringList folders;
    // The open folder's parent tells when the folder itself goes (renamed, nothing in it
    // changes) or comes back.
    if (m_treeRoot)
        folders.append(PathText::parent(m_treeRoot->url().toLocalFile()));
    if (m_treeRoot && m_treeRoot->isDirectory()) {
        // Nearest the root first: those are the folders the user sees.
        QList<const FileTreeNode*> pending{m_treeRoot.get()};
        for (qsizetype next = 0; next < pending.size() && folders.size() < WorkspaceFolderWatcher::kMostWatchedFolders;
             ++next) {
            const FileTreeNode* folder = pending.at(next);
            // A grouping node of the navigator may stand for a folder (a group of the
            // project file has one, whose new entries belong to no group yet) or for none
            // (a target, the other files), which the watch refuses.
            folders.append(folder->url().toLocalFile());
            for (const FileTreeNode::Ptr& child : *folder->children()) {
                if (child->isDirectory() && child->children())
                    pending.append(child.get());
            }
        }
    }
    return m_folderWatcher->watch(folders);
}

void WorkspaceStore::followTreeChange(const QString& path)
{
    if (!m_rootURL)
        return;
    if (path.isEmpty() || path == m_rootURL->toLocalFile()) {
        (void)reloadTree();
        return;
    }
    if (ProjectFilesTree::isNavigatorTree(m_treeRoot)) {
        if (PathText::liesUnder(path, m_rootURL->toLocalFile()))
            (void)followNavigatorTree();
        return;
    }
    if (m_entryChanges.add(path, m_treeBuildsRunning > 0) && !m_applyingTreeChanges)
        (void)applyTreeChanges();
}

bool WorkspaceStore::TreeChangeQueue::add(const QString& path, bool buildsRunning)
{
    if (buildsRunning)
        duringBuilds.append(path);
    if (queued.contains(path))
        return false;
    queued.insert(path);
    waiting.append(path);
    return true;
}

QStringList WorkspaceStore::TreeChangeQueue::take()
{
    queued.clear();
    return std::exchange(waiting, {});
}

QCoro::Task<> WorkspaceStore::applyTreeChanges()
{
    m_applyingTreeChanges = true;
    const QCollator collator = FolderListing::nameCollator();
    bool reshaped = false;
    bool listedAny = false;
    while (!m_entryChanges.waiting.isEmpty() || !m_listingChanges.waiting.isEmpty()) {
        const QStringList paths = m_entryChanges.take();
        const QStringList folders = m_listingChanges.take();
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
        QList<ListingToRead> listings;
        QSet<QString> listed;
        for (const QString& folder : folders) {
            std::optional<ListingToRead> listing = listingAt(tree, root, folder, collator);
            if (!listing || listed.contains(folder))
                continue;
            listed.insert(folder);
            for (const FileTreeNode::Ptr& child : *listing->folder->children())
                listing->read.shown.insert(child->name(), child->isDirectory());
            listings.append(std::move(*listing));
        }
        if (entries.isEmpty() && listings.isEmpty())
            continue;
        listedAny = listedAny || !listings.isEmpty();

        QThread* const mainThread = thread();
        QList<EntryRead> toRead;
        for (const EntryToRead& entry : std::as_const(entries))
            toRead.append(entry.read);
        QList<ListingRead> toList;
        for (const ListingToRead& listing : std::as_const(listings))
            toList.append(listing.read);
        auto read = [toRead, toList, mainThread] {
            QList<ListingOnDisk> listedOnDisk;
            for (const ListingRead& listing : toList)
                listedOnDisk.append(listAgain(listing, mainThread));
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
            return std::make_pair(std::move(onDisk), std::move(listedOnDisk));
        };
        const auto [found, listedFound] = co_await runBlocking(this, std::move(read));
        if (m_treeRoot != tree) {
            // A new tree came meanwhile (another folder, or a rebuild): read again into it.
            for (const QString& path : paths)
                followTreeChange(path);
            followFolderListings(folders);
            continue;
        }
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const EntryToRead& entry = entries.at(i);
            const EntryOnDisk& disk = found.at(i);
            if (!entry.folder->children())
                continue;
            const auto [row, shown] = rowOfName(*entry.folder->children(), entry.name, collator);
            const FileTreeNode::Ptr current = shown ? entry.folder->children()->at(row) : nullptr;
            if (current && disk.exists && current->isDirectory() == disk.isFolder) {
                // A file written again, or a folder the tree shows already: a write said to
                // be at a listed folder (files written into it by a worker) lists it again.
                if (current->children())
                    followFolderListing(entry.read.path);
                continue;
            }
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
            reshaped = true;
        }
        bool rootGone = false;
        for (qsizetype i = 0; i < listings.size(); ++i) {
            const ListingToRead& listing = listings.at(i);
            const ListingOnDisk& disk = listedFound.at(i);
            if (!disk.exists) {
                // A folder gone inside the tree leaves with its parent's listing.
                rootGone = rootGone || listing.folder == tree;
                continue;
            }
            if (!listing.folder->children())
                continue;
            const std::optional<QList<FileTreeNode::Ptr>> children = listedChildren(*listing.folder, disk);
            if (!children) {
                // Changed here while the pool listed it: listed once more.
                followFolderListing(listing.read.path);
                continue;
            }
            if (*children != *listing.folder->children()) {
                const qsizetype before = listing.folder->children()->size();
                listing.folder->replaceChildren(*children);
                reshaped = true;
                if (std::abs(children->size() - before) >= kLargeListingChange)
                    m_folderWatcher->confirmLater({listing.read.path});
            }
        }
        if (rootGone) {
            // The tree says the open folder is gone once it is read again whole.
            (void)reloadTree();
            break;
        }
    }
    m_applyingTreeChanges = false;
    // Folders came or went (or one was deleted and made again, which the system stops
    // watching): the watch follows the folders now listed. A folder is listed before it
    // can be watched, and a file written into it in between is reported to nobody (`mkdir
    // -p a/b && echo > a/b/c`), so each folder newly watched is listed once more, now that
    // whatever comes later is reported. The system's own list of watches lags behind a
    // folder deleted and made again under its name while a command runs (its deletion is
    // read after the new folder was listed), and a file written into it then reaches no
    // watch: each folder newly watched is confirmed once more when the burst is over.
    if (reshaped || listedAny) {
        const QStringList newlyWatched = watchListedFolders();
        followFolderListings(newlyWatched);
        m_folderWatcher->confirmLater(newlyWatched);
    }
    if (reshaped)
        Q_EMIT treeFollowedDisk();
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
