#include "platform/InputFeed.h"

#include "platform/InputChannel.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/socket.h>

namespace ProcessRunner {

// What the run touches of an InputChannel, under its lock.
struct InputChannelAccess {
    static void attach(InputChannel& channel, std::function<void()> wake)
    {
        const std::lock_guard lock(channel.m_lock);
        channel.m_wake = std::move(wake);
    }
    static bool hasPending(const InputChannel& channel)
    {
        const std::lock_guard lock(channel.m_lock);
        return !channel.m_pending.isEmpty();
    }
    // Hands the pending bytes to `send`, which answers how many it took, or -1 when the
    // child's input is gone for good.
    template <typename Send>
    static void drain(InputChannel& channel, Send send)
    {
        const std::lock_guard lock(channel.m_lock);
        while (!channel.m_pending.isEmpty()) {
            const ssize_t count = send(channel.m_pending);
            if (count < 0) {
                channel.m_open = false;
                channel.m_pending.clear();
                return;
            }
            if (count == 0)
                return;
            channel.m_pending.remove(0, count);
        }
    }
    // The run is over: the channel takes no more bytes and never wakes that run again
    // (its wake descriptor closes with the run).
    static void detach(InputChannel& channel)
    {
        const std::lock_guard lock(channel.m_lock);
        channel.m_open = false;
        channel.m_pending.clear();
        channel.m_wake = nullptr;
    }
};

namespace {

// A one-way socket to a child's standard input: ours for writing, without blocking, the
// child's for reading. A socket rather than a pipe, so that a child that exits without
// reading cannot raise SIGPIPE in the application (send() with MSG_NOSIGNAL reports EPIPE
// instead).
bool openInputSocket(FileDescriptor& ours, FileDescriptor& childs)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return false;
    ours.reset(fds[0]);
    childs.reset(fds[1]);
    ::shutdown(ours.get(), SHUT_RD);
    ::shutdown(childs.get(), SHUT_WR);
    const int flags = ::fcntl(ours.get(), F_GETFL);
    ::fcntl(ours.get(), F_SETFL, flags | O_NONBLOCK);
    return true;
}

} // namespace

bool InputFeed::open(const QByteArray& bytes)
{
    if (!openInputSocket(fd, childEnd))
        return false;
    m_bytes = bytes;
    if (m_bytes.isEmpty())
        fd.reset();
    return true;
}

void InputFeed::writeAvailable()
{
    while (fd.isOpen()) {
        const ssize_t count = ::send(fd.get(), m_bytes.constData() + m_written,
                                     size_t(m_bytes.size() - m_written), MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                fd.reset();
            return;
        }
        m_written += count;
        if (m_written >= m_bytes.size())
            fd.reset();
    }
}

bool InputChannelFeed::open(std::shared_ptr<InputChannel> channel, std::function<void()> wake)
{
    if (!openInputSocket(fd, childEnd))
        return false;
    m_channel = std::move(channel);
    InputChannelAccess::attach(*m_channel, std::move(wake));
    return true;
}

bool InputChannelFeed::hasPending() const
{
    return m_channel && fd.isOpen() && InputChannelAccess::hasPending(*m_channel);
}

void InputChannelFeed::writeAvailable()
{
    if (!m_channel || !fd.isOpen())
        return;
    InputChannelAccess::drain(*m_channel, [this](const QByteArray& bytes) -> ssize_t {
        for (;;) {
            const ssize_t count = ::send(fd.get(), bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
            if (count >= 0)
                return count;
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return 0;
            // The child closed its input or is gone: later bytes have nowhere to go.
            fd.reset();
            return -1;
        }
    });
}

void InputChannelFeed::close()
{
    if (m_channel)
        InputChannelAccess::detach(*m_channel);
    m_channel.reset();
    fd.reset();
}

} // namespace ProcessRunner
