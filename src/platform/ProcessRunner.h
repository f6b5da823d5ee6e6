#pragma once

#include "platform/InputChannel.h"
#include "platform/ProcessRunnerOptions.h"

#include <QString>
#include <chrono>
#include <optional>

// The one way the application starts a child process. The child reads the null device
// as standard input (or, when given, a text that is written to it and then closed),
// runs in a session and process group of its own, and on a cancel, its time limit or
// the application's shutdown its whole group gets SIGTERM and, after a short grace,
// SIGKILL. Output is decoded as UTF-8 as it arrives and handed to a callback piece by
// piece. run() blocks its calling thread until the child has ended (worker threads
// only); it starts no thread of its own.
namespace ProcessRunner {

// The child's input and its options: InputChannel.h, ProcessRunnerOptions.h. The parts a
// run is made of: ChildSpawn.h starts the child, OutputChannel.h and InputFeed.h carry its
// output and input, ChildReaper.h and GroupStopper.h end and reap it, RunLimits.h says
// when to stop it.

enum class Ending {
    Exited,        // ended by itself (exitCode holds its status, or its signal)
    FailedToStart, // error holds why
    TimedOut,      // stopped at its time limit
    Cancelled,     // stopped by the cancel token or the application's shutdown
};

struct Result {
    Ending ending = Ending::FailedToStart;
    // The exit status; for a child ended by a signal, the signal number.
    int exitCode = -1;
    bool crashed = false; // ended by a signal
    QString output;       // standard output (with standard error when merged)
    QString errorOutput;  // standard error when kept apart
    QString error;        // the start failure, in words
    bool invalidUtf8 = false; // some output was not UTF-8 (it reads as U+FFFD)
    // A sandboxed command that exited left something running in its sandbox (a server).
    bool leftRunning = false;
};

// Runs one child to its end. The run is over when the child itself has exited: what
// its background jobs still write later is not waited for (unless `untilCancelled`).
Result run(const Options& options);

// A child that lives on after the call (an application the user launched): it starts in
// a session of its own with the null device as its input and output, and nothing waits
// for it. Only `executable`, `arguments`, `workingDirectory`, `environment`,
// `detachedLog`, `sandbox` and `endWithApplication` of the options apply.
struct Detached {
    qint64 pid = -1; // -1 when it did not start
    QString error;   // why it did not start
};
Detached startDetached(const Options& options);
// Asks a child that startDetached() started, with its process group, to end (SIGTERM)
// and does not wait. False when it has already ended or was never ours, so a process id
// reused by the system is never signalled.
bool terminateDetached(qint64 pid);
// Whether a child that startDetached() started is still running.
bool isDetachedRunning(qint64 pid);
// How a child that startDetached() started ended: its exit status, or 128 + the signal
// that ended it. None while it runs, and for a child that is not ours or was started
// long ago (the last 64 statuses are kept).
std::optional<int> detachedExitStatus(qint64 pid);
// Waits up to `limit` for that child to end (worker threads only): its status, or none
// when it still runs.
std::optional<int> waitForDetached(qint64 pid, std::chrono::milliseconds limit);

} // namespace ProcessRunner
