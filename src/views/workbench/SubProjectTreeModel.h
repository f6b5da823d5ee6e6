#pragma once

#include "services/projects/SubProjectTreeNode.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>

// One visible line of the sub-project file tree: its node and its depth (0 at the top).
struct SubProjectTreeRow {
    const SubProjectTreeNode* node = nullptr;
    int depth = 0;
};

// The sub-project file tree as a flat list of the lines on show. Every folder of a new
// tree starts expanded; collapsing one takes its lines out, expanding puts them back
// with the collapsed state of its sub-folders kept. The view makes widgets for none of
// the lines, so a tree of tens of thousands of files costs only what is painted.
class SubProjectTreeModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SubProjectTreeModel(QObject* parent = nullptr);

    // Replaces the tree; every folder expanded.
    void setNodes(QList<SubProjectTreeNode> nodes);
    const QList<SubProjectTreeNode>& nodes() const { return m_nodes; }

    const SubProjectTreeRow& row(int index) const { return m_rows.at(index); }
    bool isExpanded(const SubProjectTreeNode* node) const { return !m_collapsed.contains(node); }
    // Collapses an expanded folder's line or expands a collapsed one; nothing for a file.
    void toggle(int index);

    // The lines on show for `nodes` when the folders in `collapsed` are closed, in order.
    static QList<SubProjectTreeRow> visibleRows(const QList<SubProjectTreeNode>& nodes, int depth,
                                                const QSet<const SubProjectTreeNode*>& collapsed);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<SubProjectTreeNode> m_nodes;
    QList<SubProjectTreeRow> m_rows;
    QSet<const SubProjectTreeNode*> m_collapsed;
};
