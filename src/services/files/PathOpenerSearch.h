#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The name search behind typed open requests: which folders may be searched and how
// well an entry's name matches what the request names. Reads the file system only
// inside the workspace's writable roots, never a personal folder or the program's own
// source, and stays bounded in depth and in the number of entries it looks at.
namespace PathOpenerSearch {

// The folders to search: the install's Projects folder, the application-support
// Projects folder, `projectRoot` and the parent of the folder opened last, each kept
// only when it exists inside the workspace and is no personal folder. No duplicates.
QStringList searchRoots(const QString& projectRoot);

// Whether the search may look at `path`: inside the workspace's writable roots, in no
// personal folder and not in the program's own source. An explicit path in a request
// passes the same test before it is opened.
bool liesInSearchArea(const QString& path);

// The pieces of `lower` between characters that are not letters or digits, of at least
// `minimumLength` characters.
QStringList words(const QString& lower, qsizetype minimumLength);

// How well the entry at `path` (named `name`) matches `needle`; 0 when it is no
// candidate at all. A result below 15 is no hit.
int score(const QString& path, const QString& name, const QString& needle);

// The best-scoring entry down to five levels below the search roots; of equal scores
// the one met first (depth first, names in order) wins. None for a needle without a
// token of two or more letters or digits, one longer than any file name could match
// (512 characters), or without a hit.
std::optional<QString> searchForMatch(const QString& needle, const QString& projectRoot);

} // namespace PathOpenerSearch
