#pragma once

#include "platform/AtomicFileWriter.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

// Every JSON file the application keeps goes through here, so that they all survive a
// crash in the middle of a save and none is silently replaced when it cannot be read.
//
// Reading tells a missing file from a damaged one. A damaged file (unreadable, empty,
// not JSON, or not the expected shape) is renamed next to itself before the caller
// sees it, so the caller can start empty and its next write cannot destroy what the
// file held. Writing replaces the whole file atomically through AtomicFileWriter and
// says when it failed.
namespace JsonFile {

enum class Shape { Object, Array };

// Private files (settings, secrets) are mode 0600 from their first byte; shared ones
// get the usual mode for new files (0666 minus the umask) or keep the one they have.
using Mode = AtomicFileWriter::Mode;

struct ReadResult {
    enum class State { Missing, Loaded, Damaged };
    State state = State::Missing;
    QJsonDocument document; // only when Loaded
    QByteArray bytes;       // what was read, also when Damaged (may be nothing)
    QString setAsidePath;   // where a damaged file now is; empty when it could not be moved
    QString error;          // why it counts as damaged

    bool loaded() const { return state == State::Loaded; }
};

// What read() does with a damaged file. A caller that rebuilds the content from
// elsewhere may keep it in place until the rebuilt file replaces it, so that no moment
// exists without the file (it then keeps its own copy with copyAside()).
enum class OnDamage { SetAside, KeepInPlace };

ReadResult read(const QString& path, Shape shape, OnDamage onDamage = OnDamage::SetAside);

// Replaces `path` with `contents`, creating the parent folder when needed. Done, or why
// the file was not replaced; the old content is then untouched.
tl::expected<void, QString> write(const QString& path, const QByteArray& contents, Mode mode);
tl::expected<void, QString> write(const QString& path, const QJsonDocument& document, Mode mode,
                                  QJsonDocument::JsonFormat format = QJsonDocument::Compact);

// Renames a file that a caller found damaged past its JSON (a record that no longer
// decodes) to "<name>.damaged-<UTC time>", never over an older one. Returns the new
// path, empty when it could not be moved.
QString setAside(const QString& path);
// Copies the file to such a name and leaves it in place. Returns the copy's path, empty
// when no copy could be made.
QString copyAside(const QString& path);

} // namespace JsonFile
