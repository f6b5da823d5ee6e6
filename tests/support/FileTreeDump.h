#pragma once

#include "models/FileTreeNode.h"

#include <QString>

// A tree as text, one node per line, indented by two spaces per level:
//   [+]<id> <name>[/] [#icon] [*] [!] [{}]
// "+" an expanded node, "/" a folder, "*" a synthetic node, "!" one missing from disk, "{}" a listed folder with
// nothing in it. A node without listed children has neither "{}" nor lines below it.
QString dumpTree(const FileTreeNode::Ptr& root);
