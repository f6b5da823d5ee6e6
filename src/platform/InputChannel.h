#pragma once

#include <QByteArray>
#include <functional>
#include <mutex>

namespace ProcessRunner {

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

} // namespace ProcessRunner
