/*
 * Renders a file tree as text by walking it depth first, each node's line before those of its
 * children; a null root gives an empty string.
 */
#include "support/FileTreeDump.h"

namespace {

void dumpNode(const FileTreeNode& node, int level, QString& out)
{
    QString line = QString(level * 2, QLatin1Char(' '));
    if (node.isExpanded())
        line += QLatin1Char('+');
    line += node.id() + QLatin1Char(' ') + node.name();
    if (node.isDirectory())
        line += QLatin1Char('/');
    if (node.iconName)
        line += QStringLiteral(" #") + *node.iconName;
    if (node.isSynthetic)
        line += QStringLiteral(" *");
    if (node.isMissing)
        line += QStringLiteral(" !");
    if (node.children() && node.children()->isEmpty())
        line += QStringLiteral(" {}");
    out += line + QLatin1Char('\n');
    // Children are printed whenever they are listed, even below a collapsed node. An expanded
    // folder src with id 7 at level 1 becomes "  +7 src/".
    if (node.children()) {
        for (const FileTreeNode::Ptr& child : *node.children())
            dumpNode(*child, level + 1, out);
    }
}

} // namespace

QString dumpTree(const FileTreeNode::Ptr& root)
{
    QString out;
    if (root)
        dumpNode(*root, 0, out);
    return out;
}
