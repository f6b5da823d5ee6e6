/*
 * Flattens a tree of nodes into the rows a list view shows, and folds or unfolds directories in
 * place. m_nodes owns the nodes, while the rows and the collapsed set hold only addresses into it,
 * so setNodes replaces all three within one reset. After that, toggle changes just the rows below
 * a directory and announces exactly that span to the view.
 */
#include "views/workbench/SubProjectTreeModel.h"

namespace {

// Lists a parent before its children. A directory src holding a.c, followed by b.c, gives src at
// depth 0, a.c at 1 and b.c at 0; with src collapsed, a.c is left out.
void appendVisible(const QList<SubProjectTreeNode>& nodes, int depth,
                   const QSet<const SubProjectTreeNode*>& collapsed, QList<SubProjectTreeRow>& rows)
{
    for (const SubProjectTreeNode& node : nodes) {
        rows.append({&node, depth});
        if (node.isDirectory && !collapsed.contains(&node))
            appendVisible(node.children, depth + 1, collapsed, rows);
    }
}

} // namespace

SubProjectTreeModel::SubProjectTreeModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void SubProjectTreeModel::setNodes(QList<SubProjectTreeNode> nodes)
{
    beginResetModel();
    m_nodes = std::move(nodes);
    // The old addresses mean nothing in the new list, so every directory starts unfolded.
    m_collapsed.clear();
    // The rows point into the list: it is only read from now on, so it never detaches.
    m_rows = visibleRows(std::as_const(m_nodes), 0, m_collapsed);
    endResetModel();
}

QList<SubProjectTreeRow> SubProjectTreeModel::visibleRows(const QList<SubProjectTreeNode>& nodes, int depth,
                                                          const QSet<const SubProjectTreeNode*>& collapsed)
{
    QList<SubProjectTreeRow> rows;
    appendVisible(nodes, depth, collapsed, rows);
    return rows;
}

void SubProjectTreeModel::toggle(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    const SubProjectTreeRow line = m_rows.at(index);
    if (!line.node->isDirectory)
        return;
    // remove() is true only if the directory was collapsed, so this branch unfolds. Directories
    // folded further down stay folded.
    if (m_collapsed.remove(line.node)) {
        const QList<SubProjectTreeRow> shown = visibleRows(line.node->children, line.depth + 1, m_collapsed);
        if (shown.isEmpty())
            return;
        // Both ends are inclusive: three rows shown below index 2 become rows 3 to 5.
        beginInsertRows(QModelIndex(), index + 1, int(index + shown.size()));
        QList<SubProjectTreeRow> rows = m_rows.first(index + 1);
        rows.reserve(m_rows.size() + shown.size());
        rows.append(shown);
        rows.append(m_rows.sliced(index + 1));
        m_rows = std::move(rows);
        endInsertRows();
        return;
    }
    m_collapsed.insert(line.node);
    int end = index + 1;
    // The rows to hide are the unbroken run of deeper ones. For depth 1 at index 2, followed by
    // depths 2, 3, 2, 1, end stops at 6 and rows 3 to 5 go.
    while (end < m_rows.size() && m_rows.at(end).depth > line.depth)
        ++end;
    // An empty directory changes its fold state only; there is no row span to announce.
    if (end == index + 1)
        return;
    beginRemoveRows(QModelIndex(), index + 1, end - 1);
    m_rows.remove(index + 1, end - index - 1);
    endRemoveRows();
}

int SubProjectTreeModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent has no children; the depth is kept in the row.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SubProjectTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const SubProjectTreeNode& node = *m_rows.at(index.row()).node;
    if (role == Qt::DisplayRole)
        return node.name;
    if (role == Qt::ToolTipRole)
        return node.url ? node.url->toLocalFile() : node.id;
    return {};
}
