#pragma once

#include "platform/SandboxInit.h"
#include "platform/SandboxPolicy.h"

#include <QByteArray>

#include <vector>

// The mounts a sandboxed child makes under Landlock, in user and mount namespaces of its
// own (and with a process namespace where one can be made): the masks over what it must
// not see, the entries bound read-only or pinned, and the rest of the system read-only.
// Planned in the parent; made in the child between fork and exec, where apply() makes
// system calls only and allocates nothing. Mounts made there are private to the child and
// end with it.
namespace SandboxMounts {

// One mount the child makes in its own mount namespace.
struct Mask {
    enum class Kind {
        hideFolder, // an empty read-only folder over it
        hideFile,   // the null device over it, read-only
        readOnly,   // itself, read-only
        pin,        // itself, as it was: a mount point cannot be renamed or removed
    };
    QByteArray path;
    Kind kind = Kind::hideFolder;
    // The flags of the mount that holds it, which a read-only remount inside a user
    // namespace must repeat (the kernel keeps them locked).
    unsigned long lockedFlags = 0;
};

// Everything the child's mounts need, made before the fork.
struct Plan {
    std::vector<Mask> masks;
    // With Policy::readOnlyElsewhere: the writable entries, which stay writable.
    std::vector<QByteArray> writable;
    bool readOnlyElsewhere = false;
    // A process namespace as well, whose init is the next child (SandboxInit.h).
    bool ownProcesses = false;
    QByteArray uidMap;
    QByteArray gidMap;

    // The child's user and group ids inside its user namespace are its own outside.
    void mapOwnIds();
};

// The mounts of the policy, in an order that never mounts inside a folder already hidden:
// outer entries before inner ones.
std::vector<Mask> masksOf(const Sandbox::Policy& policy);

// In the child: new user and mount namespaces (and with `ownProcesses` a process
// namespace), then every mount of the plan. False with errno set and `stage` at the step
// that failed.
bool apply(const Plan& plan, SandboxInit::Step& stage);

// Whether a child can enter new user and mount namespaces and mount there: starts one
// short child that tries (worker threads only).
bool probe();

// Whether a child can also enter a process namespace of its own whose init mounts a fresh
// /proc there: starts one short child that tries (worker threads only).
bool probeProcessNamespace();

} // namespace SandboxMounts
