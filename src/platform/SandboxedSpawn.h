#pragma once

#include "platform/ProcessRunnerOptions.h"

#include <QStringList>

#include <sys/types.h>

// How ProcessRunner starts a child inside the sandbox its options ask for
// (Options::sandbox). The child is set up as every child is (the given standard
// descriptors, no other descriptor of ours, a session of its own, default signals, the
// working folder) and then sandboxed before exec.
namespace SandboxedSpawn {

// Forks the sandbox's leader, whose keeper starts the command and stays while what the
// command left running remains (SandboxInit.h). The whole sandbox gets a session keyring
// of its own. Landlock: the masks (new user and mount namespaces), a process namespace of
// its own and the ruleset are applied in the children, then the command is exec'd.
// Bubblewrap: bwrap, with Landlock's scopes around it where the kernel has them, makes
// the sandbox and starts this program again inside it as the keeper, which gives the
// command the socket ruleset where the kernel has it (LandlockRuleset::socketsOnly). The
// leader's pid, which exits as the command does, or -1 with the error in words; a sandbox
// that cannot be set up is an error, never a child without it (bubblewrap's own words are
// the error's, not the command's output).
pid_t spawn(const ProcessRunner::Options& options, int inputFd, int outputFd, int errorFd, QString& error);

// The bubblewrap options that make the sandbox: its own settings, then `mounts`, then
// `keeper`: the command line of the keeper bubblewrap starts as the init of its process
// namespace. Bubblewrap writes the keeper's id on `infoFd`.
QStringList bubblewrapArguments(const QStringList& mounts, int infoFd, const QStringList& keeper);
// The mounts of `policy`'s sandbox as the disk is now: the devices passed in, the entries
// hidden, and the folders bound writable, pinned or read-only.
QStringList bubblewrapMounts(const Sandbox::Policy& policy);

} // namespace SandboxedSpawn
