/*
 * Collects the end of one child with waitpid and keeps the raw status, which crashed() and
 * exitCode() decode, so their answers mean something only after a successful reap.
 */
#include "platform/ChildReaper.h"

#include <QtGlobal>

#include <cerrno>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ProcessRunner {

namespace {

int openProcessFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    Q_UNUSED(pid);
    return -1;
#endif
}

} // namespace

ChildReaper::ChildReaper(pid_t pid) : m_pid(pid), m_processFd(openProcessFd(pid)) {}

bool ChildReaper::reapIfEnded()
{
    const pid_t reaped = ::waitpid(m_pid, &m_status, WNOHANG);
    // A result of 0 means the child still runs; an interrupted call also gives false, so the
    // caller asks again.
    return reaped == m_pid || (reaped < 0 && errno != EINTR);
}

void ChildReaper::reapWaiting()
{
    while (::waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) {
    }
}

bool ChildReaper::crashed() const
{
    return WIFSIGNALED(m_status);
}

int ChildReaper::exitCode() const
{
    return WIFSIGNALED(m_status) ? WTERMSIG(m_status) : WEXITSTATUS(m_status);
}

} // namespace ProcessRunner
