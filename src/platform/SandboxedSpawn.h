#pragma once

#include "platform/ProcessRunner.h"

#include <sys/types.h>

// How ProcessRunner starts a child inside the sandbox its options ask for
// (Options::sandbox). The child is set up as every child is (the given standard
// descriptors, no other descriptor of ours, a session of its own, default signals, the
// working folder) and then sandboxed before exec.
namespace SandboxedSpawn {

// Landlock: forks, applies the masks (new user and mount namespaces) and the ruleset in
// the child, then execs. Bubblewrap: runs the command under bwrap through `spawnPlain`.
// The pid, or -1 with the error in words; a sandbox that cannot be set up is an error,
// never a child without it.
pid_t spawn(const ProcessRunner::Options& options, int inputFd, int outputFd, int errorFd, QString& error,
            const std::function<pid_t(const ProcessRunner::Options&, QString&)>& spawnPlain);

// The bubblewrap command line that runs `options`' program inside its sandbox.
QStringList bubblewrapArguments(const Sandbox::Policy& policy, const QString& program, const QStringList& arguments);

// Whether a child can enter new user and mount namespaces and mount there: starts one
// short child that tries (worker threads only).
bool probeNamespaces();

} // namespace SandboxedSpawn
