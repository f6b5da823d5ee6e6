#pragma once

#include "platform/FileDescriptor.h"

#include <sys/types.h>

namespace ProcessRunner {

// The end of the child a run started (the group's leader): a process file descriptor that
// a poll sees turn readable when it ends, where the kernel has one; the reap that reads
// its exit status, so that its process id stays ours until then; and what that status
// says.
class ChildReaper {
public:
    explicit ChildReaper(pid_t pid);

    pid_t pid() const { return m_pid; }
    // The leader's process file descriptor to poll, or none (closed by stopWatching()).
    const FileDescriptor& processFd() const { return m_processFd; }
    // The leader ended by itself but the run goes on (a long-lived child): its exited
    // process is not polled any more.
    void stopWatching() { m_processFd.reset(); }

    // Reaps the leader if it has ended, without waiting: true once it is reaped, or can
    // never be (it is not our child any more).
    bool reapIfEnded();
    // Waits for the leader's end (after its group got SIGKILL).
    void reapWaiting();

    bool crashed() const;
    // The exit status, or for a leader ended by a signal the signal's number.
    int exitCode() const;

private:
    pid_t m_pid;
    FileDescriptor m_processFd;
    int m_status = 0;
};

} // namespace ProcessRunner
