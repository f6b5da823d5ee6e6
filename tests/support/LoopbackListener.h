#pragma once

#include <QtGlobal>

// A socket of the test's own process listening at 127.0.0.1 (or at every address) on
// `port`, or with 0 on a port the system picks. It accepts nothing: connections wait in
// its backlog, as with a server that is busy.
class LoopbackListener {
public:
    explicit LoopbackListener(quint16 port = 0, bool everyAddress = false);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // A port nothing listens on at this moment, as the system picks them: tests that run
    // side by side in processes of their own each get their own.
    static quint16 unusedPort() { return LoopbackListener().port(); }

    // 0 when the port could not be taken.
    quint16 port() const { return m_port; }
    void close();

private:
    int m_fd = -1;
    quint16 m_port = 0;
};
