#pragma once

#include "platform/ProcessRunnerOptions.h"

#include <QString>

#include <sys/types.h>

// How ProcessRunner starts a child (ProcessRunner.h): with the given standard descriptors
// and no other descriptor of ours, in a session and process group of its own, with default
// signals, in its working folder; inside its sandbox when the options ask for one
// (SandboxedSpawn.h), and through the parent-death setter when it must end with the
// application. Nothing of ours runs between fork and exec here: posix_spawn does it all.
namespace ChildSpawn {

// False, with the start failure in words, when the options name a working folder that is
// not there.
bool workingFolderExists(const ProcessRunner::Options& options, QString& error);

// Starts the child with `inputFd` as its standard input (-1: the null device) and
// `outputFd`, `errorFd` as its output and errors. Its pid, or -1 with the error in words.
pid_t spawn(const ProcessRunner::Options& options, int inputFd, int outputFd, int errorFd, QString& error);

} // namespace ChildSpawn
