#pragma once

#include "models/FileTreeNode.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QSet>

// The workspace's file tree as an item model: one top-level row, the tree's root, and
// below it every node's children in their order. It only shows the tree that the
// workspace built; it loads nothing. A folder always offers a disclosure, also one whose
// children were not listed (it opens onto nothing). Rows are made for what the view asks
// for, so a tree of tens of thousands of files costs what is on screen. Entries added
// to or taken from a folder whose rows were asked for are rows inserted or removed, one
// run of neighbouring rows at a time. An entry a project file names that is not on disk
// shows in red, its tooltip saying so.
class FileTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role { SymbolRole = Qt::UserRole + 1 };

    explicit FileTreeModel(QObject* parent = nullptr);

    // The symbol of a file type, chosen by the path's extension, lower-cased.
    static QString icon(const QUrl& url);
    // The node's own symbol when it has one with a picture, else a grouping node's,
    // "folder" for a folder and its file type's for a file.
    static QString rowSymbol(const FileTreeNode& node);

    // Shows another tree (none: no rows); every row is made anew.
    void setRoot(FileTreeNode::Ptr root);
    const FileTreeNode::Ptr& root() const { return m_root; }
    FileTreeNode* node(const QModelIndex& index) const;
    // The row of a node whose row was made already (the root always); invalid otherwise.
    QModelIndex indexOf(const FileTreeNode* node) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QIcon symbolIcon(const QString& symbol) const;
    // Follows the entries added to and taken from a folder whose rows the view asked for.
    void watch(const FileTreeNode* folder) const;
    // The rows of a folder's children from `row` on, after one was added or taken.
    void renumberFrom(const FileTreeNode& folder, int row) const;
    // Drops what was kept about a node taken from the tree and everything below it.
    void forget(const FileTreeNode& node) const;

    FileTreeNode::Ptr m_root;
    // Filled as rows are made: each node's parent and its row there.
    mutable QHash<const FileTreeNode*, FileTreeNode*> m_parents;
    mutable QHash<const FileTreeNode*, int> m_rows;
    mutable QSet<const FileTreeNode*> m_watched;
    // The nodes being taken out, between their announcement and their removal.
    QList<FileTreeNode::Ptr> m_leaving;
    mutable QHash<QString, QIcon> m_icons;
};
