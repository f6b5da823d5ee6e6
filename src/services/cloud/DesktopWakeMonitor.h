#pragma once

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <memory>

// Lets the phone bring this desktop forward: while the application runs it asks the API
// bases every 2.5 s whether a wake is pending, and on one raises the application and
// announces the machine again (live screen polling, pairing registration). Main thread
// only. The background agent that would start a closed application is not installed on
// this platform: only the running application answers a wake.
class DesktopWakeMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 2500;

    static DesktopWakeMonitor& shared();
    explicit DesktopWakeMonitor(QObject* parent = nullptr);

    // Starts the poll timer; the first poll comes 2.5 s later. A timer already running
    // keeps its period (start-up calls this before the first window and again once the
    // main workspace shows).
    void start();
    bool isPolling() const { return m_timer != nullptr; }
    // Ends the poll timer (the shutdown).
    void stopTimer();

    // True when some base answers 200 with "ok" and "wake_pending" true; asks the bases
    // in order, off the main thread, and stops at the first such answer.
    QCoro::Task<bool> pollWakePending();
    // Brings the application forward, then restarts the live screen polling with the
    // machine identifier and registers the pairing code again.
    void launchOrActivate();

    // base + "/api/studio/desktop/wake?machine_id=" + the identifier percent-encoded.
    static QString wakeUrl(const QString& base, const QString& machineId);

private:
    QCoro::Task<void> tick();

    std::shared_ptr<void> m_timer;
};
