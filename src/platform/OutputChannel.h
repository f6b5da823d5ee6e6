#pragma once

#include "platform/FileDescriptor.h"
#include "platform/ProcessRunnerOptions.h"
#include "platform/Utf8StreamDecoder.h"

#include <QString>
#include <functional>

namespace ProcessRunner {

// One output stream of the child (its standard output, or its standard error when kept
// apart): read as it arrives, so that a child that writes much never blocks on a full
// pipe, decoded, collected and passed on piece by piece.
class OutputChannel {
public:
    using Sink = std::function<void(Stream stream, const QString& piece)>;

    // `text` collects everything read; `onOutput` (may be empty) gets each piece.
    OutputChannel(Stream stream, QString& text, const Sink& onOutput);

    // The pipe's read end, closed at its end.
    FileDescriptor fd;

    // Reads what one poll reported; false at end of file or on a read error.
    bool readAvailable();
    // What the pipe holds at this moment, and no more, then closes it: a background job
    // that keeps writing after the child ended must not keep the run going.
    void drainPending();

    bool hadInvalidBytes() const { return m_decoder.hadInvalidBytes(); }

private:
    void add(const QString& piece);

    Stream m_stream;
    QString& m_text;
    const Sink& m_onOutput;
    Utf8StreamDecoder m_decoder;
};

} // namespace ProcessRunner
