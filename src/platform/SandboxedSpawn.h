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
// command left running remains (SandboxInit.h). Landlock: the masks (new user and mount
// namespaces), a process namespace of its own and the ruleset are applied in the
// children, then the command is exec'd. Bubblewrap: the command runs under bwrap, with
// Landlock's scopes where the kernel has them. The leader's pid, which exits as the
// command does, or -1 with the error in words; a sandbox that cannot be set up is an
// error, never a child without it.
pid_t spawn(const ProcessRunner::Options& options, int inputFd, int outputFd, int errorFd, QString& error);

// The bubblewrap command line that runs `options`' program inside its sandbox.
QStringList bubblewrapArguments(const Sandbox::Policy& policy, const QString& program, const QStringList& arguments);

} // namespace SandboxedSpawn
