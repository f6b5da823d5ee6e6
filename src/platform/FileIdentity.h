#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Which file an open descriptor or a path really is, for rules that must hold whatever
// path a file is reached by: a hard link names the same file under any path, and only
// its device and inode tell the two apart.
namespace FileIdentity {

struct Identity {
    quint64 device = 0;
    quint64 inode = 0;
    quint64 links = 0; // more than one: the file has other names
    bool regular = false;
    bool folder = false;
};

// The identity of an open descriptor; nothing when fstat fails.
std::optional<Identity> ofOpened(int fd);

// The identity of the entry at `path` itself (a link is not followed); nothing when it
// is missing.
std::optional<Identity> ofEntry(const QString& path);

// The path the kernel has for an open descriptor now (links resolved, as it was opened
// or moved since); empty when it has none (a deleted file, no /proc).
QString openedPath(int fd);

// A file identity as one key: device and inode.
QByteArray key(quint64 device, quint64 inode);
inline QByteArray key(const Identity& identity) { return key(identity.device, identity.inode); }

// The regular files with more than one link found under `roots` (each a file or a
// folder), keyed by key() and naming the first path each was found at. Links are never
// followed, nothing under a path for which `skipped` is true is entered, and at most
// `maxEntries` entries are looked at in all, roots in the order given (NoFollowWalk.h).
struct LinkedFiles {
    QHash<QByteArray, QString> files;
    QList<quint64> inodes; // of those files, each once
};
LinkedFiles linkedFilesUnder(const QStringList& roots, const std::function<bool(const QString&)>& skipped,
                             qsizetype maxEntries);

} // namespace FileIdentity
