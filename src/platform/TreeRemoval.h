#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Removing a file or a whole folder that someone else may be changing meanwhile (a
// command's temporary folder while its background job still runs, a folder the agent
// asked to delete) without ever reaching past it. Every step is taken relative to the
// descriptor of the folder it is in and no link is followed: a link is unlinked, never
// entered, and a folder swapped for a link between two steps is unlinked as the link it
// has become. Nothing outside the removed entry can be removed, whatever the entry holds.
//
// Blocking (it touches the disk): worker threads only.
namespace TreeRemoval {

// Removes the entry `name` (one path component, no '/') of the open folder `folderFd`,
// and everything below it when it is a folder. Nothing when it is gone (or was never
// there), else why not, in the platform's words, with the entry that stayed.
std::optional<QString> removeAt(int folderFd, const QByteArray& name);

// Removes `path` the same way. Its parent folder is opened as the path names it (links
// in the parent's own path are followed: the caller vouches for it); the last component
// is never followed.
std::optional<QString> remove(const QString& path);

} // namespace TreeRemoval
