#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// One item of a sub-project's file tree: a plain value, so copying a node copies its
// subtree. A file carries its URL (and so can be opened); a folder carries none.
struct SubProjectTreeNode {
    // Among its siblings: the item's full path.
    QString id;
    QString name;
    std::optional<QUrl> url;
    bool isDirectory = false;
    // A folder's contents in display order; always empty for a file.
    QList<SubProjectTreeNode> children;
    // A symbol that replaces the row's default icon; the scanner sets none.
    std::optional<QString> iconName;
};
