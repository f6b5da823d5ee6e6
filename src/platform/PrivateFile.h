#pragma once

#include <QByteArray>
#include <QString>

// Files that only the user may read (settings, secrets): written whole and atomically,
// never readable by others, not even for an instant.
namespace PrivateFile {

// Replaces `path` with `contents` (creating the parent folder when needed). The file has
// mode 0600 from its first byte. False (and `error` set) when nothing was written.
bool write(const QString& path, const QByteArray& contents, QString* error = nullptr);

// Moves an unreadable file aside (next to it, "<name>.damaged-<UTC time>") so that the
// next write does not destroy what it held. Returns the new path, empty on failure.
QString moveAside(const QString& path);

} // namespace PrivateFile
