#pragma once

#include "services/projects/SubProjectTreeNode.h"

#include <functional>

class CancelToken;

// Builds a sub-project's file tree from disk. No state; reads the disk on the caller's
// thread (the work pool) and never fails: what cannot be listed has no children.
namespace SubProjectTreeScanner {

// The contents of `folder` as nodes, `depth` being the depth of that listing: nothing when
// `depth` exceeds `maxDepth`. Hidden items are left out, and so are items named exactly
// "build" or ".venv" or ending in ".xcodeproj" (letter case counts). Folders come first,
// then names in the locale's case-insensitive order (not numeric); names that compare
// equal keep the listing's order. A symbolic link is listed as a file and never followed.
// A cancelled token ends the walk early with what it has. `alsoSkips` leaves out the
// items whose names it holds too (a caller's own rule, such as the Files tree's).
QList<SubProjectTreeNode> walk(const QString& folder, int depth, int maxDepth, const CancelToken* cancel = nullptr,
                               const std::function<bool(const QString&)>& alsoSkips = {});

} // namespace SubProjectTreeScanner
