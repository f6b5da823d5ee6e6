#pragma once

#include <QStringList>

// The other names of a hidden file through hard links made beforehand (a `cp -al` backup
// tree that holds a link to a private key or to DUZIVE's secrets). The sandbox hides
// entries by path, so each such link has to be hidden as well, or the file is readable
// through it.
//
// A link can be anywhere on the file's file system, and a full scan for every command is
// out of the question, so the search is bounded: it runs only when one of the hidden files
// has more than one link (normally none has), looks at most `searchLooked` entries under
// the roots (breadth first, so that the folders nearest a root are looked at first),
// follows no symbolic link and enters no folder of another file system than the linked
// files'. Its answer is kept, per file (device, inode and link count), for the run of the
// program, so that later commands pay only a look at the links found: a link made or
// removed changes the count and searches again. A link beyond the bound (deeper than the
// entries looked at allow, or outside the roots) stays reachable.
namespace HardLinkAliases {

struct Bounds {
    // Entries looked at inside the hidden folders to find their files with several links.
    int hiddenLooked = 20000;
    // Entries looked at under the roots to find those files' other links.
    int searchLooked = 200000;
};

// Every path under `roots` of a regular file that is one of `hidden` or lies in one of its
// folders (except in `notHidden`, folders inside hidden ones that are not hidden) and has
// other links, other than the paths in `hidden` and inside its folders. Paths are as the
// roots are written (not resolved). Worker threads only (it walks folders); any number of
// threads.
QStringList of(const QStringList& hidden, const QStringList& notHidden, const QStringList& roots,
               const Bounds& bounds = {});

// How many searches of the roots this process has made, so that a test sees the kept
// answer used.
int searchesMade();

} // namespace HardLinkAliases
