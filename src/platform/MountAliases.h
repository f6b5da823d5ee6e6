#pragma once

#include <QByteArray>
#include <QStringList>

// The other paths under which a file can be reached because part of its file system is
// mounted twice (an administrator's `mount --bind /home /srv/home`, a container's bind of
// a home folder). The sandbox hides entries by path, so each such alias has to be hidden
// as well, or the entry is readable through it.
namespace MountAliases {

// The running system's mount table (/proc/self/mountinfo), empty when it cannot be read.
// Any thread.
QByteArray currentTable();

// Every path, other than the one given, that names the same file as one of `paths`
// through another mount of its file system, read from a mount table in
// /proc/<pid>/mountinfo's format. Paths are absolute and already resolved.
QStringList in(const QByteArray& mountInfo, const QStringList& paths);

} // namespace MountAliases
