#pragma once

#include "platform/FileDescriptor.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// A folder whose path was checked, and the paths below it reached from its descriptor
// without ever following a symbolic link. What a path named when it was checked can be
// swapped for a link before it is used (a background job of the agent's, racing the file
// tools); reaching it this way, the swap makes the operation fail on the link instead of
// carrying it to wherever the link points.
//
// Where the kernel has openat2, a path is resolved in one call with RESOLVE_BENEATH and
// RESOLVE_NO_SYMLINKS; elsewhere it is walked a component at a time, each folder opened
// O_NOFOLLOW relative to the one before. ".." is refused either way, so nothing below the
// root can lead above it.
//
// Blocking (it touches the disk): worker threads only.
class BeneathRoot {
public:
    // Why a path below the root could not be reached.
    struct Failure {
        int error = 0;     // errno; ELOOP when the entry is a symbolic link
        QString at;        // the entry where it failed, as a full path
        bool link = false; // that entry is a symbolic link (as it was found)
        // "<at> is a link", or the platform's words and the entry.
        QString text() const;
    };

    // A descriptor opened below the root, or why none was.
    struct Opened {
        ProcessRunner::FileDescriptor fd;
        std::optional<Failure> failure;
    };

    // The open folder that holds an entry, and the entry's name in it.
    struct Parent {
        ProcessRunner::FileDescriptor folder;
        QByteArray name;
        std::optional<Failure> failure;
    };

    // Opens `rootPath` as written: links in the root's own path are followed, since the
    // root is the caller's own setting, never the agent's. failure() says why not.
    explicit BeneathRoot(const QString& rootPath);

    const QString& path() const { return m_path; }
    int fd() const { return m_fd.get(); }
    const std::optional<Failure>& failure() const { return m_failure; }

    // The folder `relative` ("a/b", empty for the root itself), opened O_PATH. With
    // `create`, a missing folder is made (mkdirat, 0777 minus the umask) and opened
    // without following before the next is looked at, one at a time.
    Opened openFolder(const QString& relative, bool create) const;

    // The folder holding the last component of `relative` (which must not be empty),
    // opened as openFolder() does, and that component's name.
    Parent openParent(const QString& relative, bool create) const;

    // The entry `relative` opened with `flags` (O_RDONLY, O_DIRECTORY, ...): its last
    // component is not followed either, a link there fails with ELOOP.
    Opened openEntry(const QString& relative, int flags) const;

    // `relative` below the root as a full path, for messages.
    QString full(const QString& relative) const;

    // One step: the entry `name` of the open folder `folderFd`, opened with `flags` and
    // never followed; -1 with errno set otherwise (ELOOP for a link).
    static int openBelow(int folderFd, const QByteArray& name, int flags);

    // Whether this kernel resolves beneath a folder itself (openat2).
    static bool kernelResolvesBeneath();

    // Tests take the component walk even where openat2 exists; the one switch, off by
    // default.
    static void forceWalkForTesting(bool walk);

private:
    // The components of `relative`, or why it cannot name an entry below the root.
    std::optional<Failure> split(const QString& relative, QList<QByteArray>& components) const;
    Opened openComponents(const QList<QByteArray>& components, bool create) const;
    Opened walk(const QList<QByteArray>& components, bool create) const;

    QString m_path;
    ProcessRunner::FileDescriptor m_fd;
    std::optional<Failure> m_failure;
};
