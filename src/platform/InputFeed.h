#pragma once

#include "platform/FileDescriptor.h"

#include <QByteArray>
#include <functional>
#include <memory>

namespace ProcessRunner {

class InputChannel;

// The child's standard input when the caller gives a text (Options::standardInput):
// written as the child reads it, through a socket rather than a pipe, so that a child
// that exits without reading cannot raise SIGPIPE in the application.
class InputFeed {
public:
    // Ours, written without blocking; closed once everything is written or the child is
    // gone.
    FileDescriptor fd;
    // The child's, which the spawn hands on as its standard input.
    FileDescriptor childEnd;

    bool open(const QByteArray& bytes);
    // Writes what the socket takes now; closes it when all is written or the child is
    // gone.
    void writeAvailable();

private:
    QByteArray m_bytes;
    qsizetype m_written = 0;
};

// The run's side of an InputChannel (Options::input): an input socket kept open for the
// whole run and written whenever the channel holds bytes and the child reads.
class InputChannelFeed {
public:
    FileDescriptor fd;
    FileDescriptor childEnd;

    InputChannelFeed() = default;
    InputChannelFeed(const InputChannelFeed&) = delete;
    InputChannelFeed& operator=(const InputChannelFeed&) = delete;
    ~InputChannelFeed() { close(); }

    // `wake` is called whenever the channel is written to, from the writer's thread.
    bool open(std::shared_ptr<InputChannel> channel, std::function<void()> wake);
    bool hasPending() const;
    // Writes what the socket takes now and keeps the rest for the next poll.
    void writeAvailable();
    // The run is over: the channel takes no more bytes.
    void close();

private:
    std::shared_ptr<InputChannel> m_channel;
};

} // namespace ProcessRunner
