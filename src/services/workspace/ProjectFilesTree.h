#pragma once

#include "models/FileTreeNode.h"

#include <QString>

// The tree of a project folder, the one the Files sidebar and the canvas's sub-project
// column both show. An Xcode project shows its navigator (the targets and groups of
// "project.yml" or of its project file) and, at its top, one group of every other entry
// on disk as the plain tree has it, so that nothing written into the project (by the
// agent, a command or the user) is hidden because the navigator does not know it. Any
// other folder, and an Xcode project whose project file cannot be read, shows the plain
// tree. Reads the disk: not on the main thread.
namespace ProjectFilesTree {

// The id of the group of the entries the navigator does not hold.
inline constexpr QLatin1StringView kOtherFilesId{"other-files"};

struct Built {
    FileTreeNode::Ptr tree;
    // Why an Xcode project shows its plain tree (its project file is damaged, say); empty
    // when it shows what it is.
    QString notice;
};

Built build(const QString& root);

// Whether `root` is a navigator tree (its rows are not the folder's own listing, so a
// change on disk is followed by building it again, not entry by entry).
bool isNavigatorTree(const FileTreeNode::Ptr& root);

// Gives the nodes of `built` the expansion of the nodes with the same ids in `shown`, so
// that a tree built again keeps what the user opened and closed.
void keepExpansion(const FileTreeNode& shown, FileTreeNode& built);

} // namespace ProjectFilesTree
