/*
 * Presents the workspace's nodes to Qt's item views as a single column whose one top-level row is
 * the root itself. Each index carries a raw node pointer. Parents and rows are answered from two
 * side tables, which index() fills as it hands out each child, so a node is known to parent() and
 * indexOf() only after that. setRoot swaps the tree and empties both tables; indexes from before
 * must not be used afterwards.
 */
#include "views/workspace/FileTreeModel.h"

#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"

#include <QFileInfo>

FileTreeModel::FileTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

// Goes by the lower-cased text after the last dot, so "README.MD" counts as "md" and "a.tar.gz" as
// "gz", which falls through to the plain document symbol.
QString FileTreeModel::icon(const QUrl& url)
{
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
    return node.iconName ? *node.iconName : icon(node.url());
}

void FileTreeModel::setRoot(FileTreeNode::Ptr root)
{
    // The reset makes attached views drop their indexes, which point into the old tree. The tables
    // are cleared within it because their keys are node addresses, which a later tree could use
    // again.
    beginResetModel();
    m_root = std::move(root);
    m_parents.clear();
    m_rows.clear();
    endResetModel();
}

FileTreeNode* FileTreeModel::node(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<FileTreeNode*>(index.internalPointer()) : nullptr;
}

// Gives an invalid index for a node that index() has not yet handed out, even if it is in the
// tree. The root needs no table entry, since its row is always 0.
QModelIndex FileTreeModel::indexOf(const FileTreeNode* node) const
{
    if (!node || !m_root)
        return {};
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
    FileTreeNode* child = folder->children()->at(row).get();
    // Recorded before the child's index exists, so parent() can answer for every child index made
    // here. Asking again for the same child just overwrites its entries.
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
    return folder && folder->children() ? int(folder->children()->size()) : 0;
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
    // Answers by kind, not by count: an empty folder still gets a disclosure, although rowCount
    // gives 0 for it.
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
        return item->url().toLocalFile();
    default:
        return {};
    }
}

// Views ask for the decoration whenever they paint a row, so each symbol's icon is built once and
// then shared by all rows that use it.
QIcon FileTreeModel::symbolIcon(const QString& symbol) const
{
    auto found = m_icons.constFind(symbol);
    if (found == m_icons.constEnd())
        found = m_icons.insert(symbol, StudioIcons::icon(symbol, StudioTheme::muted(), 14));
    return *found;
}
