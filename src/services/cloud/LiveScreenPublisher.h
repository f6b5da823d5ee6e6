#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// Publishes frames of the application's window while a paired phone watches: a pass
// every 2.0 s once the authorisation polling has started. Main thread only.
//
// This build keeps the timer and the machine identifier; what a pass does (heartbeat,
// authorisation, capture, upload) is handed in with setPass() and is nothing until that
// work exists. Without a pass no timer runs: an idle application is not woken every
// 2 s for nothing.
class LiveScreenPublisher : public QObject {
    Q_OBJECT
public:
    static constexpr int kPassIntervalMs = 2000;

    static LiveScreenPublisher& shared();
    explicit LiveScreenPublisher(QObject* parent = nullptr);

    // The identifier sent with heartbeats and frames; empty means nothing is published.
    QString machineId;
    // One pass of the timer; runs only while `machineId` is not empty. Setting one while
    // the polling runs starts the timer; an empty one stops it.
    void setPass(std::function<void()> pass);

    // (Re)starts the polling: a pass every 2.0 s while there is one.
    void startPollingAuthorization();
    bool isPolling() const { return m_polling; }
    // True while the 2.0 s timer exists: the polling runs and has a pass to make.
    bool isTicking() const { return m_timer != nullptr; }
    // Ends the polling and its timer (the shutdown).
    void stopTimer();

private:
    void applyTimer();

    std::function<void()> m_pass;
    bool m_polling = false;
    std::shared_ptr<void> m_timer;
};
