#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace Utf8File {

// Larger than any source file or text a user keeps open; the reads below are of files
// that stored paths name, whatever those now point at.
inline constexpr qint64 kDefaultMaxBytes = 16 * 1024 * 1024;

// The text of a regular file of at most `maxBytes` that is valid UTF-8, else nothing.
std::optional<QString> read(const QString& path, qint64 maxBytes = kDefaultMaxBytes);

// The text of bytes read whole, when they are valid UTF-8.
std::optional<QString> decode(const QByteArray& bytes);

// Replaces the file with `text` as UTF-8, whole and atomically (AtomicFileWriter, shared
// mode: a replaced file keeps its mode). The folder must exist. Nothing on success, else
// the platform's description of the failure.
std::optional<QString> writeAtomically(const QString& path, const QString& text);

} // namespace Utf8File
