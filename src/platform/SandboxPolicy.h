#pragma once

#include <QStringList>

// The operating-system sandbox that ProcessRunner puts around a child when asked
// (Options::sandbox). The child may change only the writable entries, reads the rest of
// the file system, and can neither read nor change the hidden ones; the network is left
// as it is. Landlock does the work where the kernel has it, applied in the child before
// exec; bubblewrap (a new mount namespace) where it does not. The rules hold for
// everything the child starts in turn, and a sandboxed child cannot lift them. Under
// either the command runs in a process namespace of its own where one can be made, and
// what it leaves running ends with its sandbox (SandboxInit.h).
namespace Sandbox {

enum class Mechanism { landlock, bubblewrap, none };

struct Policy {
    Mechanism mechanism = Mechanism::landlock;
    // Existing folders and files the child may create in, write, rename and delete.
    QStringList writable;
    // Folders and files the child may neither read nor change. With Landlock their names
    // still show in a listing of the folder that holds them; their contents do not.
    QStringList hidden;
    // Folders and files inside a writable folder (or sockets) that the child must not
    // see or change: covered with an empty read-only folder, or the null device for a
    // file. Needs user and mount namespaces.
    QStringList masked;
    // Existing entries inside a writable folder that must stay as they are (a
    // repository's configuration and hooks): bound read-only onto themselves, so that
    // they can be neither changed, nor replaced by a rename, nor deleted. Needs a mount
    // namespace.
    QStringList readOnly;
    // Existing folders inside a writable folder whose contents stay writable but which
    // must stay where they are (a repository's ".git", so that it cannot be moved aside
    // and replaced by one the child wrote): bound onto themselves. Needs a mount namespace.
    QStringList pinned;
    // Everything outside the writable entries is mounted read-only as well, so that the
    // child can change no mode, owner, time or extended attribute there either (Landlock
    // rules do not cover those), and /dev/shm is a private one. Needs a mount namespace;
    // bubblewrap always works so.
    bool readOnlyElsewhere = false;
    // Sockets (or folders of them) outside the writable entries that the child may still
    // connect to; where the kernel can refuse it (Landlock ABI 9), every other socket
    // made outside the sandbox is out of its reach, those made after it started too.
    QStringList reachableSockets;
};

} // namespace Sandbox
