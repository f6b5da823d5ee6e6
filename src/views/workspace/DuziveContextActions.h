#pragma once

#include <QString>
#include <functional>
#include <optional>

// What the context menus of files and folders do: copy and paste through the system
// clipboard, rename, duplicate beside the item, delete, copy an image, and a plain
// error alert. Every path is normalised first and the operation acts on the result.
// File-system errors never escape: each operation folds them into its result. Main
// thread (the two dialogs are modal).
namespace DuziveContextActions {

// Puts the item on the clipboard as a file, for this program and for file managers.
void copyFile(const QString& path);
// Copies the first file on the clipboard into `folder`, replacing an item of the same
// name only once the copy is complete. "✅ Pasted <name>", "Nothing to paste" or
// "❌ Paste failed: <why>".
QString pasteFile(const QString& folder);
// The new path, or the normalised source path when the item could not be renamed
// (the name is taken, holds a "/", or the move failed).
QString renameItem(const QString& path, const QString& newName);
// The copy's path ("notes copy.txt", "notes copy 2.txt", ...), or none.
std::optional<QString> duplicateItem(const QString& path);
// Removes the item at once, a folder with everything in it; not to the trash.
bool deleteItem(const QString& path);
// Asks for a new name; the completion gets it trimmed, or none.
void promptRename(const QString& current, const std::function<void(std::optional<QString>)>& completion);
void showErrorAlert(const QString& title, const QString& detail);
// Puts the image in the file on the clipboard; nothing happens when it is no image.
void copyImageToPasteboard(const QString& path);

// The name of the `attempt`-th candidate for a duplicate of `name` (1: "x copy.ext").
QString duplicateName(const QString& name, int attempt);

} // namespace DuziveContextActions
