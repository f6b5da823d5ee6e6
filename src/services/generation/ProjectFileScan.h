#pragma once

#include <QString>
#include <functional>
#include <optional>

// Reading a project folder for its documentation: the walk over its files, the indented
// folder tree and a bounded read of one file's text. Both documentation writers use
// these with their own rules of what to leave out.
namespace ProjectFileScan {

// Depth-first over `root`, entries in the order the file system lists them. Hidden
// entries are left out except ".env.example"; so is anything that does not exist (a
// dangling link). Links count as what they point to; a folder whose real path was
// already walked is not walked again, so a link back up the tree ends. A folder that
// cannot be listed is left out silently. `onFile` gets the path relative to `root` and
// the entry's name.
void walk(const QString& root, const std::function<bool(const QString& folderName)>& skipsFolder,
          const std::function<void(const QString& relative, const QString& name)>& onFile);

struct TreeRules {
    std::function<bool(const QString& name)> skipsEntry; // files and folders
    std::function<bool(const QString& folderName)> opensFolder;
};

// One line per entry, sorted by name: two spaces per level, "📁" or "📄", a space and
// the name; an opened folder's own tree follows its line as one more element, even when
// it is empty. Empty at `maxDepth` and for a folder that cannot be listed.
QString tree(const QString& folder, int depth, int maxDepth, const TreeRules& rules);

// The text after the last "." of a file name, in lower case; empty when there is none.
QString extension(const QString& name);

// The text of the first `maxBytes` bytes of a regular file; nothing when it is no regular
// file, cannot be read or is not UTF-8. A character cut by the limit is dropped.
std::optional<QString> readHead(const QString& path, qint64 maxBytes);

// The first `count` lines of a text split at "\n" (a "\r" stays in its line).
QString firstLines(const QString& text, int count);

} // namespace ProjectFileScan
