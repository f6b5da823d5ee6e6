/*
 * Watches for idle time and unloads Ollama's models when it lasts long enough. The timer made by
 * start() runs evaluate(), which leads to applyQuietUnload(); the unload happens on a worker and
 * its summary returns to setQuiet(). Activity, from a notification or another thread, ends in
 * recordActivity(), which restarts the idle time and leaves quiet. The state is held twice:
 * m_isQuietIdle serves this session and its signals, while the stored gpuIsQuietIdle flag is what
 * GPUComputePolicy reads.
 */
#include "services/ai/GPUIdleCoordinator.h"

#include "platform/Clock.h"
#include "platform/NotificationHub.h"
#include "platform/UserDefaults.h"
#include "platform/WorkPool.h"
#include "services/ai/GPUComputePolicy.h"
#include "services/ai/OllamaGPUUnload.h"

#include <QCoreApplication>
#include <QFuture>
#include <QThread>

namespace {

using namespace std::chrono_literals;

void clearQuietFlag()
{
    if (GPUComputePolicy::Settings::gpuIsQuietIdle.value())
        GPUComputePolicy::Settings::gpuIsQuietIdle.set(false);
}

} // namespace

GPUIdleCoordinator& GPUIdleCoordinator::shared()
{
    // The static initialiser runs once even when threads race here. The object is not deleted, so
    // no destructor runs during exit.
    static GPUIdleCoordinator* instance = [] {
        auto* coordinator = new GPUIdleCoordinator;
        // Whoever asks first, the coordinator belongs to the main thread.
        if (QCoreApplication* app = QCoreApplication::instance())
            coordinator->moveToThread(app->thread());
        return coordinator;
    }();
    return *instance;
}

GPUIdleCoordinator::GPUIdleCoordinator(QObject* parent)
    : QObject(parent), m_lastActivity(Clock::shared().now())
{
}

void GPUIdleCoordinator::start(BusyCheck isBusy)
{
    m_isBusy = std::move(isBusy);
    // Sets the last activity a full threshold back, so the first check can already unload: with 5
    // minutes configured, that is 300 seconds ago.
    m_lastActivity = Clock::shared().now().addSecs(-idleThresholdSeconds());
    m_monitor = Clock::shared().repeating(30s, this, [this] { evaluate(); });
    // A second start() replaces the busy check and the timer, but connecting again would handle
    // each notification twice.
    if (!m_observing) {
        m_observing = true;
        connect(&NotificationHub::shared(), &NotificationHub::posted, this,
                [this](const QString& name, const QVariantMap&) {
                    if (name == activityNotification)
                        recordActivity(name);
                });
    }
}

void GPUIdleCoordinator::stopMonitoring()
{
    // The notification connection stays, so activity is still recorded afterwards.
    m_monitor.reset();
}

void GPUIdleCoordinator::recordActivity(const QString&)
{
    m_lastActivity = Clock::shared().now();
    if (m_isQuietIdle)
        setQuiet(false, QString());
    else
        // A flag left over from an earlier session: the models load again now, so
        // requests must stop asking for an immediate unload.
        clearQuietFlag();
}

void GPUIdleCoordinator::recordActivityFromAnyThread(const QString& reason)
{
    GPUIdleCoordinator& coordinator = shared();
    if (QThread::currentThread() == coordinator.thread()) {
        coordinator.recordActivity(reason);
        return;
    }
    clearQuietFlag();
    // The reason is captured by value because the queued call runs after this function has
    // returned.
    QMetaObject::invokeMethod(
        &coordinator, [&coordinator, reason] { coordinator.recordActivity(reason); },
        Qt::QueuedConnection);
}

void GPUIdleCoordinator::enterQuietNow()
{
    applyQuietUnload(true);
}

QString GPUIdleCoordinator::displayStatus() const
{
    if (!quietWhenIdle())
        return QStringLiteral("Idle quiet mode off");
    if (m_isQuietIdle)
        return QStringLiteral("GPUs quiet · ")
            + (m_lastQuietSummary.isEmpty() ? QStringLiteral("Ollama unloaded") : m_lastQuietSummary);
    const qint64 elapsed = m_lastActivity.msecsTo(Clock::shared().now()) / 1000;
    // With a threshold of 300 seconds and 75 elapsed, 225 remain, shown as 3m 45s.
    const qint64 remaining = idleThresholdSeconds() - elapsed;
    if (remaining < 1)
        return QStringLiteral("Releasing GPU…");
    return QStringLiteral("Active · quiet in %1m %2s").arg(remaining / 60).arg(remaining % 60);
}

void GPUIdleCoordinator::evaluate()
{
    if (!quietWhenIdle()) {
        // Switching the feature off while quiet must also clear the stored flag, or requests would
        // keep their quiet options.
        if (m_isQuietIdle)
            setQuiet(false, QString());
        return;
    }
    // An empty std::function throws when called, hence the first test. Being busy does not move
    // m_lastActivity, so an unload may follow at the first check after the work ends.
    if (m_isBusy && m_isBusy())
        return;
    // The previous pass is still unloading: one loop unload at a time.
    if (m_loopUnloadRunning)
        return;
    if (m_lastActivity.secsTo(Clock::shared().now()) >= idleThresholdSeconds())
        applyQuietUnload(false);
}

void GPUIdleCoordinator::applyQuietUnload(bool force)
{
    if (m_isQuietIdle && !force)
        return;
    if (!force)
        m_loopUnloadRunning = true;
    // With this object as context, the continuation runs on its thread, so the members need no
    // lock.
    WorkPool::run([] { return OllamaGPUUnload::unloadAll(); })
        .then(this, [this, force](const QString& summary) {
            if (!force)
                m_loopUnloadRunning = false;
            setQuiet(true, summary);
        });
}

void GPUIdleCoordinator::setQuiet(bool quiet, const QString& summary)
{
    GPUComputePolicy::Settings::gpuIsQuietIdle.set(quiet);
    // The summary changes before the state, so a listener to isQuietIdleChanged() already reads
    // the new summary.
    if (m_lastQuietSummary != summary) {
        m_lastQuietSummary = summary;
        Q_EMIT lastQuietSummaryChanged(summary);
    }
    if (m_isQuietIdle != quiet) {
        m_isQuietIdle = quiet;
        Q_EMIT isQuietIdleChanged(quiet);
    }
}

bool GPUIdleCoordinator::quietWhenIdle() const
{
    return GPUComputePolicy::Settings::gpuQuietWhenIdle.value();
}

qint64 GPUIdleCoordinator::idleThresholdSeconds() const
{
    // Zero, the default, and negative values count as one minute: 0 gives 60 seconds, 5 gives 300.
    return std::max<qint64>(1, GPUComputePolicy::Settings::gpuIdleMinutes.value()) * 60;
}
