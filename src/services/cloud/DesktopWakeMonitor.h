#pragma once

#include "platform/Setting.h"
#include "services/cloud/BackgroundWakeAgent.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

// Lets the phone bring this desktop forward, once the user has turned that on: while the
// application runs it asks the API bases every 2.5 s whether a wake is pending, and on
// one raises the application and announces the machine again (live screen polling,
// pairing registration). Each start also rewrites and reloads the background wake agent,
// which starts the application when the phone asks while it is closed. Turned off (the
// default), nothing is polled and the agent is removed. Only the bases that may be sent
// the machine identifier are asked (https, this machine, or a base the user chose).
// Main thread only.
class DesktopWakeMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 2500;
    // Whether the phone may wake this computer; off until the user turns it on.
    static inline const Setting<bool> wakeFromPhoneSetting{"duzive.mobile.wakeFromPhone", false};

    static DesktopWakeMonitor& shared();
    explicit DesktopWakeMonitor(QObject* parent = nullptr);

    // With waking turned on, refreshes the background wake agent (on the pool: start
    // returns at once), then starts the poll timer; the first poll comes 2.5 s later. A
    // timer already running keeps its period (start-up calls this before the first window
    // and again once the main workspace shows). Turned off, it removes an agent left
    // installed and polls nothing. From the first start on, turning the setting on or off
    // applies at once.
    void start();
    bool isPolling() const { return m_timer != nullptr; }
    // Ends the poll timer (the shutdown); the setting is not followed again until start().
    void stopTimer();

    // The API bases a wake poll asks, in order.
    static QStringList wakeBases();

    // True when some base answers 200 with "ok" and "wake_pending" true; asks the bases
    // in order, off the main thread, and stops at the first such answer.
    QCoro::Task<bool> pollWakePending();
    // Brings the application forward, then restarts the live screen polling with the
    // machine identifier and registers the pairing code again.
    void launchOrActivate();

    // base + "/api/studio/desktop/wake?machine_id=" + the identifier percent-encoded.
    static QString wakeUrl(const QString& base, const QString& machineId);

    // The outcome of the last background agent refresh; none before the first ends (or
    // after a removal).
    const std::optional<BackgroundWakeAgent::Result>& lastAgentSync() const { return m_lastAgentSync; }

Q_SIGNALS:
    // A background agent refresh ended.
    void backgroundAgentSynced();

private:
    QCoro::Task<void> tick();
    // Installs and reloads the agent, or removes it, as the setting says. A call while one
    // runs is folded into one more run after it, so two refreshes never interleave their
    // systemctl calls.
    void syncBackgroundWakeAgent();
    void applySetting();
    QCoro::Task<void> runAgentSyncs();

    std::shared_ptr<void> m_timer;
    bool m_agentSyncRunning = false;
    bool m_agentSyncAgain = false;
    bool m_started = false;
    std::optional<BackgroundWakeAgent::Result> m_lastAgentSync;
};
