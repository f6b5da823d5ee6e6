#pragma once

#include "platform/Sandbox.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class CancelToken;

// The one way the application starts a child process. The child reads the null device
// as standard input (or, when given, a text that is written to it and then closed),
// runs in a session and process group of its own, and on a cancel, its time limit or
// the application's shutdown its whole group gets SIGTERM and, after a short grace,
// SIGKILL. Output is decoded as UTF-8 as it arrives and handed to a callback piece by
// piece. run() blocks its calling thread until the child has ended (worker threads
// only); it starts no thread of its own.
namespace ProcessRunner {

enum class Stream { Output, Error };

// The standard input of a child that takes input for as long as it runs (an interactive
// shell). Bytes written here reach the child as it reads them: writing never blocks its
// caller, and once the child's input is gone (the run ended, or the child closed it) the
// bytes are dropped. A child that has exited therefore cannot raise SIGPIPE in the
// application. Any thread.
class InputChannel {
public:
    // False when the bytes were dropped because the child's input is gone.
    bool write(const QByteArray& bytes);
    bool isOpen() const;

private:
    friend struct InputChannelAccess;

    mutable std::mutex m_lock;
    QByteArray m_pending;
    bool m_open = true;
    std::function<void()> m_wake; // set while a run feeds the child
};

struct Options {
    QString executable; // a path, or a name looked up on PATH
    QStringList arguments;
    // Absent or empty: the application's own folder.
    std::optional<QString> workingDirectory;
    // Absent: the application's environment.
    std::optional<QProcessEnvironment> environment;
    // Absent: standard input is the null device. Given: these bytes are written to the
    // child's standard input as it reads them, and then the input is closed, so a child
    // that reads to end of input sees it end. A child that stops reading early loses the
    // rest; it never stalls the run.
    std::optional<QByteArray> standardInput;
    // Given instead of `standardInput`: the child's input stays open until the run ends,
    // fed with whatever is written to the channel meanwhile.
    std::shared_ptr<InputChannel> input;
    // Standard error joins standard output in the order written.
    bool mergeErrors = true;
    // Zero: no limit.
    std::chrono::milliseconds timeLimit{0};
    const CancelToken* cancel = nullptr;
    // Between SIGTERM and SIGKILL of the group.
    std::chrono::milliseconds killGrace{2000};
    // Each decoded, non-empty piece as it arrives, on the calling thread.
    std::function<void(Stream stream, const QString& piece)> onOutput;
    // The child's process id once it started, on the calling thread, before any output.
    std::function<void(qint64 pid)> onStarted;
    // A long-lived child (an interactive shell): the run ends at the cancel token or the
    // application's shutdown only, not when the child exits, so that what it left running
    // in its process group is still read and is ended with the group then.
    bool untilCancelled = false;
    // startDetached() only: the child's output and errors are appended to this file
    // (created owner-only when missing; a link there is not followed) instead of going
    // to the null device.
    std::optional<QString> detachedLog;
    // The operating-system sandbox the child runs in (Sandbox.h), for run() and
    // startDetached() alike. A sandbox that cannot be set up is a start failure, never a
    // child without it. The child then is the sandbox's leader, which exits as the command
    // does; what the command leaves running in the background stays, in the sandbox, until
    // it ends by itself, is ended (LingeringSandboxes.h), or the application ends however
    // it ends (SandboxInit.h).
    std::optional<Sandbox::Policy> sandbox;
    // A child that must not outlive the application however it ends, a kill included (a
    // server, a tunnel, a shell): the child asks the system for SIGKILL when its parent
    // ends (a parent-death signal, set in the child through setpriv before the program
    // starts). The system sends it when the *thread* that started the child ends, so
    // startDetached() starts such a child from a thread of its own that lives as long as
    // the application; run() starts it from its calling thread, which waits for the child
    // anyway. Not needed for a sandboxed child: everything in a sandbox ends with the
    // application anyway. Without setpriv on the machine the child starts without the
    // signal.
    bool endWithApplication = false;
};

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
