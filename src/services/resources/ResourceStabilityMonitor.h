#pragma once

#include "services/resources/MemoryPressure.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

// Measures every 5 seconds how much of this machine's memory is in use and turns it
// into advice for the request router: how many workers a heavy task may use, whether
// heavy work should move to a remote host and to which. While memory is tight it also
// asks the remote hosts over SSH how full they are. Lives on the main thread; the SSH
// probes run on the work pool.
class ResourceStabilityMonitor : public QObject {
    Q_OBJECT

public:
    using Pressure = MemoryPressure;

    struct Snapshot {
        double memoryUsedRatio = 0;
        Pressure pressure = Pressure::Normal;
        QString calmStatus;
        bool preferRemote = false;
        double workerScale = 1.0;

        bool operator==(const Snapshot&) const = default;
    };

    struct HeavyTaskGate {
        bool allowed = true;
        int adjustedWorkers = 0;
        std::optional<QString> note;
    };

    struct RemoteMeasurement {
        double ratio = 0;
        QDateTime at;
    };

    // Prints used ÷ total of the "Mem:" line of free -m with three decimals.
    static const QString remoteProbeCommand;

    static ResourceStabilityMonitor& shared();
    explicit ResourceStabilityMonitor(QObject* parent = nullptr);
    ~ResourceStabilityMonitor() override;

    // Refreshes now and then every 5 seconds; does nothing when already running.
    void start();
    // Ends the refresh (shutdown).
    void stop();

    const Snapshot& latest() const { return m_latest; }

    HeavyTaskGate gateBeforeHeavyTask(const QString& prompt, int workerCount);
    bool shouldOffloadToServer(const QString& prompt);
    // The address of the remote host to send heavy work to; never empty.
    QString bestRemoteHost() const;

    // The two remote hosts: the local-network inference host and the cloud server
    // (empty when none is set).
    static QString lanHost();
    static QString cloudHost();

    // Measures, publishes and, under pressure, starts a remote probe.
    void refresh();

    // The meminfo file to measure (/proc/meminfo unless a test gives a fixture).
    void setMeminfoPath(const QString& path) { m_meminfoPath = path; }

    std::optional<RemoteMeasurement> remoteMeasurement(const QString& host) const;
    void storeRemoteMeasurement(const QString& host, double ratio, const QDateTime& at);
    bool isProbing() const { return m_probing; }

    static bool looksHeavy(const QString& prompt);
    // The ratio in a probe's output: its first 8 characters after trimming, read as a
    // number from 0 to 1; none for anything else.
    static std::optional<double> parseProbeOutput(const QString& output);

Q_SIGNALS:
    void latestChanged();
    void remoteProbeFinished();

private:
    double localMemoryUsedRatio() const;
    void scheduleRemoteProbeIfNeeded();

    Snapshot m_latest;
    std::shared_ptr<void> m_timer;
    bool m_probing = false;
    QHash<QString, RemoteMeasurement> m_remoteCache;
    QString m_meminfoPath;
};
