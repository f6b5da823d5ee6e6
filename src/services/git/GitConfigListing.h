#pragma once

#include <QList>
#include <QString>

// What `git config --list --show-origin --show-scope -z` prints, entry by entry, in the
// order git read them (system, global, local, worktree, command line; an included file's
// entries where it was included, each naming that file as its origin). Pure text, linear
// in the listing's size, any thread.
namespace GitConfigListing {

struct Entry {
    QString scope;  // "system", "global", "local", "worktree", "command", ...
    QString origin; // "file:<path>" (relative paths are the repository's), "command line:", ...
    QString key;    // section and variable in lower case, the subsection as written
    QString value;  // empty for a key written without "="
};

// The entries of a listing; a listing cut off inside an entry keeps the whole entries.
QList<Entry> parse(const QString& listing);

// The path of a "file:" origin; empty for any other origin.
QString originFile(const Entry& entry);

} // namespace GitConfigListing
