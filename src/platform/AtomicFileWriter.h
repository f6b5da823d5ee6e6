#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <tl/expected.hpp>

// The one way the application replaces a file's bytes so that a crash or a failure in
// the middle never leaves it empty or half written. The new content goes to a temporary
// file beside the target ("<name>.XXXXXX"), is flushed and synced to disk, and then
// renamed over the target in one step. On any failure the target is as it was and the
// temporary file is gone. The folder must exist; making it is the caller's decision.
// A link is followed: the file it points at is replaced, the link stays.
//
// The sync blocks: call it on a worker thread, never on the main thread.
namespace AtomicFileWriter {

// Private files (settings, secrets) are mode 0600 from their first byte, whatever mode
// an older file had. Shared ones get the usual mode for new files (0666 minus the
// umask) or keep the one the file they replace has; a shared file that its owner made
// read-only is not replaced.
enum class Mode { Private, Shared };

// The temporary file's name: the target's name, "." and this many letters or digits.
inline constexpr int kTemporarySuffixLength = 6;

// The target a file of this name is the temporary file of ("a.json" for
// "a.json.x7Kq2Z"); nothing when it is not named like one. Only a target with an
// extension of its own counts, so that "notes.backup" is no temporary of "notes".
std::optional<QString> temporaryTarget(const QString& fileName);

// Replaces `path` with `contents`. Writes to one file are taken one at a time, so at most
// one temporary file per target exists at any moment and a crash leaves no more. Done when
// it was replaced, else why not, in the platform's words (the target is then untouched).
tl::expected<void, QString> write(const QString& path, const QByteArray& contents, Mode mode = Mode::Shared);

// The same for the entry `name` of the open folder `folderFd`: the temporary file is made
// in that folder and renamed over `name` there, so no path is resolved again and a folder
// swapped meanwhile cannot carry the write elsewhere. `name` itself is never followed: a
// link of that name is replaced by the new file, never written through. `shown` is the
// target's path as the messages and the before-replace hook name it.
tl::expected<void, QString> writeAt(int folderFd, const QByteArray& name, const QByteArray& contents, Mode mode,
                                    const QString& shown);

// writeAt() with the rest of the open regular file `sourceFd` as the content; the new
// file gets the source's permissions, whatever stood there before.
tl::expected<void, QString> copyAt(int folderFd, const QByteArray& name, int sourceFd, const QString& shown);

// Called by write() once the new content is whole and synced in its temporary file, just
// before that file replaces `path` (the path as given). Tests use it to look at the folder
// at that moment or to stop the process there; nothing is called when it is empty (the
// default).
using BeforeReplace = std::function<void(const QString& path)>;
void setBeforeReplace(BeforeReplace hook);

} // namespace AtomicFileWriter
