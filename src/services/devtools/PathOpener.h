#pragma once

#include <QString>
#include <optional>

// Opening a path with the system. Synchronous, on the caller's thread (a worker).
namespace PathOpener {

// False for framework internals (".framework", "/versions/", any case) and for a path
// whose last component is shorter than two characters. Existence is not tested.
bool isSafeOpenPath(const QString& path);

// The target of a typed open request.
struct ResolvedTarget {
    QString path;                       // absolute, normalised
    std::optional<QString> application; // none: the system's default handler
    QString label;                      // the last path component of `path`
    bool operator==(const ResolvedTarget&) const = default;
};

// What "open ~/Projects/Demo/README.md in xcode" and the like point at: a path written
// in the request that exists and is safe to open, with the application the request
// names or its file kind wants. Only written paths are resolved so far; a request that
// names a thing without its path gives none. Reads the file system.
std::optional<ResolvedTarget> resolve(const QString& query, const QString& projectRoot);

// Whether the path is an Xcode project or a folder holding one (or its "project.yml").
bool shouldOpenInXcode(const QString& path);
// The application a path wants when the request named none; none for the default
// handler.
std::optional<QString> defaultApplication(const QString& path);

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
