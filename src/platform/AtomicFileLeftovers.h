#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// What an interrupted AtomicFileWriter::write leaves behind: its temporary file beside
// the target, whole or not. A process killed in the middle of saves would otherwise
// gather them for good. Blocks on the file system: worker threads only.
namespace AtomicFileLeftovers {

// When this process started: a temporary file changed since may belong to a write of
// this process that is under way.
QDateTime processStart();

struct Swept {
    QStringList removed;
    QStringList kept; // the newest leftover of a target that does not exist
};

// Removes, in `folder` and its subfolders down to `depth` levels, the temporary files
// that writes interrupted before `before` left: every one of a target that exists (the
// target is whole: the rename never happened), and all but the newest of a target that
// does not, which may hold the only copy of what was being written. Links are not
// followed; at most `limit` entries are looked at.
Swept sweep(const QString& folder, const QDateTime& before = processStart(), int depth = 3, int limit = 100000);

// The newest temporary file of `target` changed before `before`; nothing when none.
std::optional<QString> newestLeftover(const QString& target, const QDateTime& before = processStart());

} // namespace AtomicFileLeftovers
