#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Reads a file whole when a stored or given path names it. Only a regular file (after
// following links) of at most `maxBytes` is read: a device such as /dev/zero would
// never end, a FIFO would block the reader until a writer came, and a huge file would
// exhaust memory.
namespace BoundedFile {

// The file's bytes; nothing when it is missing, unreadable, not a regular file, or
// longer than `maxBytes`.
std::optional<QByteArray> read(const QString& path, qint64 maxBytes);

// read() of a file already open as `fd` (for a caller that checked the descriptor
// before reading it); the descriptor stays open.
std::optional<QByteArray> readOpened(int fd, qint64 maxBytes);

} // namespace BoundedFile
