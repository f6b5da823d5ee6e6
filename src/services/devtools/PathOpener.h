#pragma once

#include <QString>
#include <optional>

// Opening a path with the system. Synchronous, on the caller's thread (a worker).
namespace PathOpener {

// False for framework internals (".framework", "/versions/", any case) and for a path
// whose last component is shorter than two characters. Existence is not tested.
bool isSafeOpenPath(const QString& path);

// A picture ("png", "jpg", "jpeg", "webp") counts as usable above 8000 bytes.
bool imageFileLooksValid(const QString& path);

// Opens the normalised path with the user's default application and returns the chat
// text: "✅ Opened " + path on success, an "Error: " text for an unsafe path, a broken
// picture or an opener that could not start, and the empty text for a path that does
// not exist. On Linux a named application cannot be chosen this way; it is reported in
// the text, and the default application opens the path.
QString open(const QString& path, const std::optional<QString>& application = std::nullopt);

// The folder to open as a workspace for a path: the path itself when it is a folder
// other than an ".xcodeproj" bundle, else its parent folder. Reads only the disk's
// folder flag.
QString workspaceFolder(const QString& path);

} // namespace PathOpener
