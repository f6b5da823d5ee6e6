#pragma once

#include <QString>
#include <functional>
#include <optional>

// What the media library's rename, duplicate and delete do to a file: the file context
// menus' own operations, which live above this area; the application registers them in
// the ServiceRegistry. Each is a blocking file operation, run off the main thread.
struct MediaFileActions {
    // The new path, or the (normalised) old one when the item was not renamed.
    std::function<QString(const QString& path, const QString& newName)> renameItem;
    // The copy's path beside the item, or none.
    std::function<std::optional<QString>(const QString& path)> duplicateItem;
    // Removes the item for good; whether it is gone.
    std::function<bool(const QString& path)> deleteItem;
};
