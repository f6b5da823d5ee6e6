#pragma once

#include <QFileInfo>
#include <functional>

// A depth-first walk of a folder tree: each folder's files in name order (code-point
// order, as on every machine), then its sub-folders in name order. Folders reached
// through a symbolic link are shown to `folder` but never entered, so a link cannot make
// the walk loop.
namespace FolderWalk {

struct Visitor {
    bool includeHidden = false;
    // Every folder met; true to enter it.
    std::function<bool(const QFileInfo& folder)> folder;
    // Every file met; false stops the whole walk.
    std::function<bool(const QFileInfo& file)> file;
};

void walk(const QString& root, const Visitor& visitor);

} // namespace FolderWalk
