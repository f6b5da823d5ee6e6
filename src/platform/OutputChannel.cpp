#include "platform/OutputChannel.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cerrno>

#include <sys/ioctl.h>
#include <unistd.h>

namespace ProcessRunner {

OutputChannel::OutputChannel(Stream stream, QString& text, const Sink& onOutput)
    : m_stream(stream), m_text(text), m_onOutput(onOutput)
{
}

bool OutputChannel::readAvailable()
{
    std::array<char, 65536> buffer;
    const ssize_t count = ::read(fd.get(), buffer.data(), buffer.size());
    if (count < 0)
        return errno == EINTR || errno == EAGAIN;
    if (count == 0)
        return false;
    add(m_decoder.decode(QByteArray(buffer.data(), count)));
    return true;
}

void OutputChannel::drainPending()
{
    if (!fd.isOpen())
        return;
    int pending = 0;
    if (::ioctl(fd.get(), FIONREAD, &pending) != 0)
        pending = 0;
    QByteArray bytes;
    while (pending > 0) {
        std::array<char, 65536> buffer;
        const ssize_t count = ::read(fd.get(), buffer.data(), std::min<size_t>(buffer.size(), size_t(pending)));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        bytes.append(buffer.data(), count);
        pending -= int(count);
    }
    add(m_decoder.decode(bytes));
    add(m_decoder.finish());
    fd.reset();
}

void OutputChannel::add(const QString& piece)
{
    if (piece.isEmpty())
        return;
    m_text += piece;
    if (m_onOutput)
        m_onOutput(m_stream, piece);
}

} // namespace ProcessRunner
