#pragma once

#include "platform/CancelToken.h"
#include "services/resources/InferenceSlot.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ProcessCpuSampler;

// Keeps local inference from overrunning the machine. Every 2 seconds it adds up the
// CPU use of the local model servers over the last interval and raises a throttle flag
// above a cap. It hands out inference slots: a caller waits, polling every 0.4 seconds up
// to a deadline, until a slot is free and the CPU is not throttled; at the deadline it
// proceeds all the same. A wait's status line says why it waits and for how long at most.
// Lives on the main thread; /proc is read on the work pool and waits never block.
class ResourceThrottleMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isCPUThrottled READ isCPUThrottled NOTIFY isCPUThrottledChanged)
    Q_PROPERTY(bool waitingForGPU READ waitingForGPU NOTIFY waitingForGPUChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY statusLineChanged)

public:
    // A process is a local model server when its lower-cased command contains one of these.
    static const QStringList agentProcessFragments;

    static ResourceThrottleMonitor& shared();
    explicit ResourceThrottleMonitor(QObject* parent = nullptr);
    ~ResourceThrottleMonitor() override;

    // (Re)starts sampling; the first sample is taken 2 seconds later.
    void start();
    // Ends sampling (shutdown).
    void stop();

    // Says why a caller waits and for how long at most, each time that changes.
    using WaitNotice = std::function<void(const QString& line)>;

    // Returns once the caller holds a slot, which it gives back with
    // releaseInferenceSlot() on every path; never refuses. A cancelled `cancel` ends the
    // wait early, with a slot like any other end.
    QCoro::Task<void> acquireInferenceSlot(QString label, double timeoutSeconds, CancelToken cancel = {},
                                           WaitNotice notice = {});
    // The same, the slot held by the result until it goes away.
    QCoro::Task<InferenceSlot> takeInferenceSlot(QString label, double timeoutSeconds, CancelToken cancel = {},
                                                 WaitNotice notice = {});
    void releaseInferenceSlot();

    bool isCPUThrottled() const { return m_isCPUThrottled; }
    bool waitingForGPU() const { return m_waitingForGPU; }
    QString statusLine() const { return m_statusLine; }
    int inFlightInference() const { return m_inFlightInference; }
    double lastSampledCPU() const { return m_lastSampledCPU; }

    // One sample of the agent's CPU sum in percent (100 is one core): sets the flag and,
    // when the flag turns, the status line.
    void applyCpuSample(double percent);

Q_SIGNALS:
    void isCPUThrottledChanged(bool throttled);
    void waitingForGPUChanged(bool waiting);
    void statusLineChanged(const QString& line);

private:
    QCoro::Task<void> sampleAgentCPU();
    void setStatusLine(const QString& line);
    void setWaitingForGPU(bool waiting);

    bool m_isCPUThrottled = false;
    bool m_waitingForGPU = false;
    QString m_statusLine = QStringLiteral("GPU queue idle");
    int m_inFlightInference = 0;
    double m_lastSampledCPU = 0;
    bool m_sampling = false;
    std::shared_ptr<void> m_sampler;
    std::shared_ptr<ProcessCpuSampler> m_cpu;
};
