#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// Publishes frames of the application's window while a paired phone watches: a pass
// every 2.0 s once the authorisation polling has started. Main thread only.
//
// This build keeps the timer and the machine identifier; what a pass does (heartbeat,
// authorisation, capture, upload) is handed in as `pass` and is nothing until that
// work exists.
class LiveScreenPublisher : public QObject {
    Q_OBJECT
public:
    static constexpr int kPassIntervalMs = 2000;

    static LiveScreenPublisher& shared();
    explicit LiveScreenPublisher(QObject* parent = nullptr);

    // The identifier sent with heartbeats and frames; empty means nothing is published.
    QString machineId;
    // One pass of the timer; runs only while `machineId` is not empty.
    std::function<void()> pass;

    // (Re)starts the repeating 2.0 s timer.
    void startPollingAuthorization();
    bool isPolling() const { return m_timer != nullptr; }
    // Ends the timer (the shutdown).
    void stopTimer();

private:
    std::shared_ptr<void> m_timer;
};
