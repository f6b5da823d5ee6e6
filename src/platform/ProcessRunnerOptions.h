#pragma once

#include "platform/SandboxPolicy.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class CancelToken;

// What a caller asks of one child of ProcessRunner (ProcessRunner.h): its program, its
// input, its limits and where its output goes.
namespace ProcessRunner {

class InputChannel;

enum class Stream { Output, Error };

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
    // fed with whatever is written to the channel meanwhile (InputChannel.h).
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
    // The operating-system sandbox the child runs in (SandboxPolicy.h), for run() and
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

} // namespace ProcessRunner
