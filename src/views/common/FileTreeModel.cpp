/*
 * Adapts a tree of file nodes to Qt's item model, with the node pointer stored inside each index.
 * The nodes' rows and parents are recorded when index() hands them out, and parent() and indexOf()
 * answer from those records. Asking for a folder's rows also starts watching it, and its signals
 * are then turned into row insertions and removals. The records are keyed by raw pointers, so they
 * are renumbered after each change and dropped when a node leaves or the root is replaced.
 */
#include "views/common/FileTreeModel.h"

#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"

#include <QFileInfo>
#include <utility>

FileTreeModel::FileTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

QString FileTreeModel::icon(const QUrl& url)
{
    // Only the part after the last dot counts: "notes.tar.MD" gives "md", and a name without a dot
    // falls through to the general document symbol.
    const QString extension = QFileInfo(url.path()).suffix().toLower();
    if (extension == QLatin1String("swift"))
        return QStringLiteral("swift");
    if (extension == QLatin1String("py"))
        return QStringLiteral("chevron.left.forwardslash.chevron.right");
    if (extension == QLatin1String("md"))
        return QStringLiteral("doc.richtext");
    if (extension == QLatin1String("json") || extension == QLatin1String("yaml") || extension == QLatin1String("yml"))
        return QStringLiteral("curlybraces");
    return QStringLiteral("doc.text");
}

QString FileTreeModel::rowSymbol(const FileTreeNode& node)
{
    // A node's own symbol when there is a picture of it; else a grouping node looks like
    // no folder (it stands for none on disk), a folder like one, a file by its extension.
    if (node.iconName && StudioIcons::exists(*node.iconName))
        return *node.iconName;
    if (node.isSynthetic)
        return QStringLiteral("shippingbox.fill");
    return node.isDirectory() ? QStringLiteral("folder") : icon(node.url());
}

void FileTreeModel::setRoot(FileTreeNode::Ptr root)
{
    beginResetModel();
    // The old folders are disconnected while m_root still holds their tree; replacing the root
    // first could leave these raw pointers dangling.
    for (const FileTreeNode* folder : std::as_const(m_watched))
        disconnect(folder, nullptr, this, nullptr);
    m_watched.clear();
    m_root = std::move(root);
    m_parents.clear();
    m_rows.clear();
    endResetModel();
    if (m_root)
        watch(m_root.get());
}

void FileTreeModel::watch(const FileTreeNode* folder) const
{
    // A second set of connections would announce each change twice and unbalance the begin and end
    // calls, so a folder is connected only once.
    if (m_watched.contains(folder))
        return;
    m_watched.insert(folder);
    auto* self = const_cast<FileTreeModel*>(this);
    connect(folder, &FileTreeNode::childrenAboutToBeInserted, self,
            [self, folder](int first, int last) { self->beginInsertRows(self->indexOf(folder), first, last); });
    connect(folder, &FileTreeNode::childrenInserted, self, [self, folder](int, int last) {
        // When rows 3 and 4 are inserted, the former row 3 is now row 5, so renumbering starts at
        // last + 1. The new nodes get their records when the view asks for them. Renumbering comes
        // before endInsertRows(), whose signal can make views ask for indexes at once.
        self->renumberFrom(*folder, last + 1);
        self->endInsertRows();
    });
    connect(folder, &FileTreeNode::childrenAboutToBeRemoved, self, [self, folder](int first, int last) {
        // These copied pointers keep the nodes alive until the view has been told of the removal
        // and their records are gone.
        self->m_leaving.clear();
        for (int row = first; row <= last; ++row)
            self->m_leaving.append(folder->children()->at(row));
        self->beginRemoveRows(self->indexOf(folder), first, last);
    });
    connect(folder, &FileTreeNode::childrenRemoved, self, [self, folder](int first, int) {
        // After rows 2 to 4 are removed, the former row 5 sits at row 2, so renumbering starts at
        // first.
        self->renumberFrom(*folder, first);
        self->endRemoveRows();
        // Their addresses may be taken by nodes made later: nothing of them may stay.
        for (const FileTreeNode::Ptr& leaving : std::exchange(self->m_leaving, {}))
            self->forget(*leaving);
    });
}

void FileTreeModel::renumberFrom(const FileTreeNode& folder, int row) const
{
    const QList<FileTreeNode::Ptr>& children = *folder.children();
    for (int i = row; i < children.size(); ++i) {
        // Children the view never asked for have no record and are skipped rather than added.
        const auto known = m_rows.find(children.at(i).get());
        if (known != m_rows.end())
            *known = i;
    }
}

void FileTreeModel::forget(const FileTreeNode& node) const
{
    // An explicit list replaces recursion, so a deep subtree cannot exhaust the call stack.
    QList<const FileTreeNode*> pending{&node};
    while (!pending.isEmpty()) {
        const FileTreeNode* item = pending.takeLast();
        m_parents.remove(item);
        m_rows.remove(item);
        if (m_watched.remove(item)) {
            disconnect(item, nullptr, this, nullptr);
            // Only a watched folder can have children that rows were made for.
            for (const FileTreeNode::Ptr& child : *item->children())
                pending.append(child.get());
        }
    }
}

FileTreeNode* FileTreeModel::node(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<FileTreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex FileTreeModel::indexOf(const FileTreeNode* node) const
{
    if (!node || !m_root)
        return {};
    // The root has no entry in m_rows; its place is fixed at row 0 of the top level.
    if (node == m_root.get())
        return createIndex(0, 0, m_root.get());
    const auto row = m_rows.constFind(node);
    if (row == m_rows.constEnd())
        return {};
    return createIndex(*row, 0, const_cast<FileTreeNode*>(node));
}

QModelIndex FileTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return m_root && row == 0 ? createIndex(0, 0, m_root.get()) : QModelIndex();
    FileTreeNode* folder = node(parent);
    if (!folder || !folder->children() || row >= folder->children()->size())
        return {};
    watch(folder);
    FileTreeNode* child = folder->children()->at(row).get();
    // Recorded before the index is returned, since a view may ask for the parent of any index it
    // holds.
    m_parents.insert(child, folder);
    m_rows.insert(child, row);
    return createIndex(row, 0, child);
}

QModelIndex FileTreeModel::parent(const QModelIndex& child) const
{
    const FileTreeNode* item = node(child);
    if (!item || item == m_root.get())
        return {};
    FileTreeNode* folder = m_parents.value(item);
    return folder ? indexOf(folder) : QModelIndex();
}

int FileTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_root ? 1 : 0;
    const FileTreeNode* folder = node(parent);
    // A null child list marks a folder that was not listed or a node that can have no children;
    // both report no rows.
    if (!folder || !folder->children())
        return 0;
    // A folder shown empty must still show the first entry added to it.
    watch(folder);
    return int(folder->children()->size());
}

int FileTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool FileTreeModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return bool(m_root);
    const FileTreeNode* item = node(parent);
    // Goes by the kind of node and not by its child count, so this can be true while rowCount() is
    // 0.
    return item && item->isDirectory();
}

QVariant FileTreeModel::data(const QModelIndex& index, int role) const
{
    const FileTreeNode* item = node(index);
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return item->name();
    case Qt::DecorationRole:
        return symbolIcon(rowSymbol(*item));
    case SymbolRole:
        return rowSymbol(*item);
    case Qt::ToolTipRole:
        return item->isMissing ? QStringLiteral("Not on disk: %1").arg(item->url().toLocalFile()) : item->url().toLocalFile();
    case Qt::ForegroundRole:
        // Named by the project file, absent from the disk: never shown as if it were there.
        if (item->isMissing)
            return StudioTheme::systemRed();
        return {};
    default:
        return {};
    }
}

QIcon FileTreeModel::symbolIcon(const QString& symbol) const
{
    // Each symbol is drawn once and shared by the rows that use it. The cache outlives setRoot(),
    // and its icons keep the colour they were first drawn in.
    auto found = m_icons.constFind(symbol);
    if (found == m_icons.constEnd())
        found = m_icons.insert(symbol, StudioIcons::icon(symbol, StudioTheme::muted(), 14));
    return *found;
}
