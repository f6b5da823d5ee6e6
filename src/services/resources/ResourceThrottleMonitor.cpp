#include "services/resources/ResourceThrottleMonitor.h"

#include "platform/Clock.h"
#include "platform/RunBlocking.h"
#include "platform/WorkPool.h"
#include "services/ai/GPUComputePolicy.h"
#include "services/ai/GPUIdleCoordinator.h"
#include "services/resources/ProcessCpuSampler.h"
#include "services/resources/ResourceSettings.h"

#include <QCoreApplication>
#include <QPointer>
#include <cmath>
#include <coroutine>

namespace {

using namespace std::chrono_literals;

constexpr auto kSampleInterval = 2s;
constexpr auto kSlotPollInterval = 400ms;

// Suspends a coroutine for `delay` on the shared clock. The timer belongs to `context`:
// when that goes away first the coroutine is never resumed, so it must be the object
// the coroutine works on.
struct ClockPause {
    std::chrono::milliseconds delay;
    QObject* context;
    std::shared_ptr<void> timer;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        timer = Clock::shared().singleShot(delay, context, [waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept {}
};

QString capText(double cap)
{
    return QString::number(qint64(cap));
}

} // namespace

// The local model servers only. This program's own CPU (and that of a second copy of it)
// is the agent's bookkeeping, not inference: counting it held every new run behind the
// run that had just ended, and behind the slot wait's own cost.
const QStringList ResourceThrottleMonitor::agentProcessFragments{QStringLiteral("ollama"), QStringLiteral("mlx"),
                                                                 QStringLiteral("llama")};

ResourceThrottleMonitor& ResourceThrottleMonitor::shared()
{
    static ResourceThrottleMonitor* instance = [] {
        auto* monitor = new ResourceThrottleMonitor;
        if (QCoreApplication* app = QCoreApplication::instance())
            monitor->moveToThread(app->thread());
        return monitor;
    }();
    return *instance;
}

ResourceThrottleMonitor::ResourceThrottleMonitor(QObject* parent)
    : QObject(parent), m_cpu(std::make_shared<ProcessCpuSampler>(agentProcessFragments))
{
}

ResourceThrottleMonitor::~ResourceThrottleMonitor() = default;

void ResourceThrottleMonitor::start()
{
    m_sampler = Clock::shared().repeating(kSampleInterval, this, [this] { sampleAgentCPU(); });
}

void ResourceThrottleMonitor::stop()
{
    m_sampler.reset();
}

QCoro::Task<void> ResourceThrottleMonitor::sampleAgentCPU()
{
    // A slow reading must not pile up samples behind it.
    if (m_sampling)
        co_return;
    m_sampling = true;
    // The sampler goes with the call, so a monitor gone meanwhile leaves it whole. A named
    // callable: the compiler destroys a lambda temporary that captures a shared pointer
    // twice when it is an argument inside a co_await expression.
    const auto read = [sampler = m_cpu] { return sampler->sample(); };
    const double percent = co_await runBlocking(this, read, WorkPool::shutdownToken());
    m_sampling = false;
    applyCpuSample(percent);
}

void ResourceThrottleMonitor::applyCpuSample(double percent)
{
    m_lastSampledCPU = percent;
    const double cap = ResourceSettings::cpuCapPercent();
    const bool throttled = cap < percent;
    if (throttled == m_isCPUThrottled)
        return;
    m_isCPUThrottled = throttled;
    Q_EMIT isCPUThrottledChanged(throttled);
    const QString value = QString::number(percent, 'f', 1);
    setStatusLine(throttled ? QStringLiteral("CPU throttle ON (") + value + QStringLiteral("% > ") + capText(cap)
                                  + QStringLiteral("%)")
                            : QStringLiteral("CPU stable (") + value + QStringLiteral("%)"));
}

QCoro::Task<void> ResourceThrottleMonitor::acquireInferenceSlot(QString label, double timeoutSeconds,
                                                                CancelToken cancel, WaitNotice notice)
{
    GPUIdleCoordinator::shared().recordActivity(QStringLiteral("inference slot"));
    if (GPUComputePolicy::gpuOnly()) {
        GPUComputePolicy::Settings::preferGPU.set(true);
        GPUComputePolicy::Settings::forceGPU.set(true);
    }
    const int limit = ResourceSettings::inferenceSlotLimit();
    const qint64 deadline = Clock::shared().monotonicMs() + qint64(std::max(0.0, timeoutSeconds) * 1000.0);
    const QString slotsOf = QStringLiteral("/") + QString::number(limit);
    // How long the wait may last, said once: a line that counted down would cost a
    // repaint of every view that shows it each second.
    const QString upTo = QStringLiteral(" · up to ") + QString::number(qint64(std::ceil(std::max(0.0, timeoutSeconds))))
        + QStringLiteral(" s");
    QString shown;
    while (m_inFlightInference >= limit || m_isCPUThrottled) {
        // A caller stopped while it waits takes its slot now and gives it straight back.
        if (cancel.isCancelled())
            break;
        if (Clock::shared().monotonicMs() >= deadline) {
            // Never refused: past the deadline the caller goes ahead with a slot.
            setStatusLine(QStringLiteral("GPU busy — continuing with local Xcode tools (") + label + QLatin1Char(')'));
            break;
        }
        setWaitingForGPU(m_inFlightInference >= limit);
        const QString waitLine = m_waitingForGPU
            ? QStringLiteral("GPU busy — queued (") + QString::number(m_inFlightInference) + slotsOf
                + QStringLiteral(") · ") + label + upTo
            : QStringLiteral("CPU > ") + capText(ResourceSettings::cpuCapPercent()) + QStringLiteral("% — throttling · ")
                + label + QStringLiteral(" (model servers at ") + QString::number(m_lastSampledCPU, 'f', 1)
                + QStringLiteral("%)") + upTo;
        if (waitLine != shown) {
            shown = waitLine;
            if (notice)
                notice(waitLine);
        }
        setStatusLine(waitLine);
        co_await ClockPause{kSlotPollInterval, this, nullptr};
    }
    setWaitingForGPU(false);
    ++m_inFlightInference;
    setStatusLine(QStringLiteral("GPU slot ") + QString::number(m_inFlightInference) + slotsOf + QStringLiteral(" · ")
                  + label);
}

QCoro::Task<InferenceSlot> ResourceThrottleMonitor::takeInferenceSlot(QString label, double timeoutSeconds,
                                                                       CancelToken cancel, WaitNotice notice)
{
    co_await acquireInferenceSlot(std::move(label), timeoutSeconds, std::move(cancel), std::move(notice));
    co_return InferenceSlot(this);
}

void ResourceThrottleMonitor::releaseInferenceSlot()
{
    const int before = m_inFlightInference;
    m_inFlightInference = std::max(0, before - 1);
    if (before <= 1 && !m_isCPUThrottled)
        setStatusLine(QStringLiteral("GPU queue idle"));
}

void ResourceThrottleMonitor::setStatusLine(const QString& line)
{
    if (line == m_statusLine)
        return;
    m_statusLine = line;
    Q_EMIT statusLineChanged(line);
}

void ResourceThrottleMonitor::setWaitingForGPU(bool waiting)
{
    if (waiting == m_waitingForGPU)
        return;
    m_waitingForGPU = waiting;
    Q_EMIT waitingForGPUChanged(waiting);
}
