#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <thread>

// A loopback server that accepts connections, reads what arrives and never answers:
// a peer that hangs. It counts the connections its clients closed, so a test sees that
// a request given up was really dropped rather than left open. One connection at a time.
class HeldTcpServer {
public:
    explicit HeldTcpServer(const QString& host = QStringLiteral("127.0.0.1"));
    ~HeldTcpServer();
    HeldTcpServer(const HeldTcpServer&) = delete;
    HeldTcpServer& operator=(const HeldTcpServer&) = delete;

    QString baseUrl() const; // "http://host:port"
    int accepted() const { return m_accepted.load(); }
    int closedByClient() const { return m_closedByClient.load(); }
    // Runs the calling thread's event loop until the count is reached; false after `limit`.
    bool waitForAccepted(int count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    bool waitForClosedByClient(int count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

private:
    void serve();

    QString m_host;
    int m_port = 0;
    int m_listener = -1;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_closedByClient{0};
    std::thread m_thread;
};
