/*
 * Each refresh builds a complete snapshot from local memory, publishes it and, when pressure is
 * not normal, may queue one probe job on the work pool. The gate and the offload question refresh
 * first, so their advice rests on a current reading, while bestRemoteHost() only looks at remote
 * measurements already cached. Probe results return as queued calls on the application's thread;
 * the members have no lock and rely on being used from that thread.
 */
#include "services/resources/ResourceStabilityMonitor.h"

#include "platform/Clock.h"
#include "platform/SystemLoad.h"
#include "platform/Text.h"
#include "platform/WorkPool.h"
#include "services/ai/AIEndpoints.h"
#include "services/remote/SSHHostRegistry.h"
#include "services/foundation/SecretRedactor.h"
#include "services/resources/MemoryStabilityService.h"
#include "services/resources/RemoteShell.h"
#include "services/resources/ResourceSettings.h"
#include "services/resources/StabilityLogStore.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>

namespace {

using namespace std::chrono_literals;

constexpr auto kRefreshInterval = 5s;
constexpr qint64 kFreshMeasurementSeconds = 120;
constexpr double kCloudRoomRatio = 0.75;
constexpr double kLanRoomRatio = 0.78;

QString percentText(double ratio)
{
    // The cast cuts the fraction off instead of rounding: 0.876 gives "87".
    return QString::number(qint64(ratio * 100));
}

} // namespace

// The awk program reaches the remote shell inside single quotes, so it is written
// without backslashes: escaped dollars there would reach awk as a syntax error.
const QString ResourceStabilityMonitor::remoteProbeCommand = QStringLiteral(
    "free -m 2>/dev/null | awk '/Mem:/ { if ($2>0) printf \"%.3f\", $3/$2; else print 0 }' || echo 0");

ResourceStabilityMonitor& ResourceStabilityMonitor::shared()
{
    // Created on first use and not deleted by this code. That first call may come from a worker
    // thread, so the object is moved to the application's thread, where its timer callbacks and
    // queued work belong.
    static ResourceStabilityMonitor* instance = [] {
        auto* monitor = new ResourceStabilityMonitor;
        if (QCoreApplication* app = QCoreApplication::instance())
            monitor->moveToThread(app->thread());
        return monitor;
    }();
    return *instance;
}

ResourceStabilityMonitor::ResourceStabilityMonitor(QObject* parent)
    : QObject(parent), m_meminfoPath(QStringLiteral("/proc/meminfo"))
{
}

ResourceStabilityMonitor::~ResourceStabilityMonitor() = default;

void ResourceStabilityMonitor::start()
{
    // The timer doubles as the running flag; stop() clears it, so a later start() measures and
    // schedules again.
    if (m_timer)
        return;
    refresh();
    m_timer = Clock::shared().repeating(kRefreshInterval, this, [this] { refresh(); });
}

void ResourceStabilityMonitor::stop()
{
    m_timer.reset();
}

QString ResourceStabilityMonitor::lanHost()
{
    return AIClient::lanHostAddress();
}

QString ResourceStabilityMonitor::cloudHost()
{
    // Trimming makes a setting of blanks count as no cloud server, which the isEmpty() checks rely
    // on.
    return ResourceSettings::cloudServerHost.value().trimmed();
}

double ResourceStabilityMonitor::localMemoryUsedRatio() const
{
    const auto memory = SystemLoad::memoryFrom(m_meminfoPath);
    // An unreadable meminfo file counts as 0.0 used, so a failed reading does not itself report
    // high memory use.
    return memory ? memory->usedFraction() : 0.0;
}

bool ResourceStabilityMonitor::looksHeavy(const QString& prompt)
{
    // Matched as substrings of the lower-cased prompt, so these must stay in lower case; "Rebuild
    // it" is heavy because it contains "build".
    static const QStringList words{
        QStringLiteral("deploy"), QStringLiteral("website"), QStringLiteral("build"),   QStringLiteral("research"),
        QStringLiteral("army"),   QStringLiteral("full app"), QStringLiteral("scaffold"), QStringLiteral("image"),
        QStringLiteral("workers"), QStringLiteral("twitter"), QStringLiteral("facebook"), QStringLiteral("youtube"),
    };
    const QString lower = prompt.toLower();
    return std::any_of(words.begin(), words.end(), [&](const QString& word) { return lower.contains(word); });
}

std::optional<double> ResourceStabilityMonitor::parseProbeOutput(const QString& output)
{
    bool ok = false;
    const double ratio = Text::prefix(Text::trimmed(output), 8).toDouble(&ok);
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
    // "0.734" gives 0.734, while empty output or "1.2" gives none.
    if (!ok || !(ratio >= 0.0 && ratio <= 1.0))
        return std::nullopt;
    return ratio;
}

void ResourceStabilityMonitor::refresh()
{
    // Built aside and assigned in one go below, so no field of the previous snapshot survives into
    // the new one.
    Snapshot next;
    next.memoryUsedRatio = localMemoryUsedRatio();
    next.pressure = MemoryPressures::classify(next.memoryUsedRatio);
    switch (next.pressure) {
    case Pressure::Warning:
        next.preferRemote = true;
        next.workerScale = 0.65;
        break;
    case Pressure::Critical:
        next.preferRemote = true;
        next.workerScale = 0.35;
        break;
    case Pressure::Normal:
        next.workerScale = 1.0;
        // The fixed text contains keywords of the log store's own list, so its keyword test passes
        // and the answer depends just on the user's consent or on recent entries under pressure.
        next.preferRemote = StabilityLogStore::shouldPreferRemoteOffload(QStringLiteral("deploy research army"));
        break;
    }
    const auto plan = MemoryStabilityService::planForLocalPressure(next.memoryUsedRatio, next.pressure);
    next.calmStatus = plan ? plan->calmStatus : QString();
    if (plan && next.memoryUsedRatio >= MemoryPressures::kCriticalRatio) {
        StabilityLogStore::recordLater({{QStringLiteral("memory_critical"), QStringLiteral("Local RAM high; throttled workers"),
                                         MemoryPressures::toRaw(Pressure::Critical)}});
    }
    // Stored before the signal, so that a slot reading latest() sees the new values. The signal
    // goes out on every refresh, even when nothing changed.
    m_latest = next;
    Q_EMIT latestChanged();
    if (next.pressure != Pressure::Normal)
        scheduleRemoteProbeIfNeeded();
}

ResourceStabilityMonitor::HeavyTaskGate ResourceStabilityMonitor::gateBeforeHeavyTask(const QString& prompt,
                                                                                     int workerCount)
{
    // Workers are scaled from this fresh snapshot. A prompt that is not heavy, or normal pressure,
    // leaves the requested count as it is.
    refresh();
    const bool heavy = looksHeavy(prompt);
    int workers = workerCount;
    QStringList notes;
    if (heavy && m_latest.pressure == Pressure::Critical) {
        // The product is cut to a whole number with a floor of 2: 10 workers at scale 0.35 give 3,
        // and 4 workers give 1.4, raised to 2.
        workers = std::max(2, int(m_latest.workerScale * workerCount));
        notes.append(QStringLiteral("Easing load — ") + QString::number(workers) + QStringLiteral(" workers (memory ")
                     + percentText(m_latest.memoryUsedRatio) + QStringLiteral("%)"));
    } else if (heavy && m_latest.pressure == Pressure::Warning) {
        workers = std::max(2, int(m_latest.workerScale * workerCount));
        notes.append(QStringLiteral("Memory elevated — using ") + QString::number(workers) + QStringLiteral(" workers"));
    }
    // This call refreshes again, so the pressure logged below comes from the newer snapshot, not
    // necessarily the one that set the worker count.
    if ((heavy || m_latest.preferRemote) && shouldOffloadToServer(prompt)) {
        notes.append(QStringLiteral("Heavy work may run on ") + bestRemoteHost()
                     + QStringLiteral(" when local RAM is tight"));
        // Redacted before it is shortened: cutting first could split a secret at character 120 and
        // leave a piece the redactor no longer recognises.
        const QString detail = Text::prefix(SecretRedactor::redact(prompt), 120);
        const QString pressure = MemoryPressures::toRaw(m_latest.pressure);
        StabilityLogStore::recordLater({{QStringLiteral("overload_pattern"), detail, pressure},
                                        {QStringLiteral("offload_hint"), detail, pressure}});
    }
    HeavyTaskGate gate;
    // The gate only advises: it lowers the worker count and adds a note, but does not refuse a
    // task.
    gate.allowed = true;
    gate.adjustedWorkers = workers;
    if (!notes.isEmpty())
        gate.note = notes.join(QStringLiteral(" · "));
    return gate;
}

bool ResourceStabilityMonitor::shouldOffloadToServer(const QString& prompt)
{
    refresh();
    if (!looksHeavy(prompt))
        return false;
    // Tested from the strongest reason down: critical pressure needs no remote measurement, a
    // warning needs consent or a troubled history, and otherwise a remote host must have room
    // while local use is above the warning ratio.
    if (m_latest.pressure == Pressure::Critical)
        return true;
    if (m_latest.pressure == Pressure::Warning && StabilityLogStore::shouldPreferRemoteOffload(prompt))
        return true;
    const double local = m_latest.memoryUsedRatio;
    const auto cloud = remoteMeasurement(cloudHost());
    if (cloud && cloud->ratio < kCloudRoomRatio && local > MemoryPressures::kWarningRatio)
        return true;
    const auto lan = remoteMeasurement(lanHost());
    return lan && lan->ratio < kLanRoomRatio && local > MemoryPressures::kWarningRatio;
}

QString ResourceStabilityMonitor::bestRemoteHost() const
{
    const QDateTime now = Clock::shared().now();
    const auto fresh = [&](const std::optional<RemoteMeasurement>& m, double room) {
        // Age is counted in whole seconds: a measurement 119 seconds old still counts, one of 120
        // does not.
        return m && m->at.secsTo(now) < kFreshMeasurementSeconds && m->ratio < room;
    };
    const QString lan = lanHost();
    const QString cloud = cloudHost();
    // The local-network host wins when both have room. The cloud server follows with a fresh
    // measurement, or on the user's consent alone if the local-network host has no cached
    // measurement, not even an old one. Everything else falls back to the local-network host.
    if (fresh(remoteMeasurement(lan), kLanRoomRatio))
        return lan;
    if (!cloud.isEmpty() && fresh(remoteMeasurement(cloud), kCloudRoomRatio))
        return cloud;
    if (!cloud.isEmpty() && ResourceSettings::preferRemoteOffload.value() && !remoteMeasurement(lan))
        return cloud;
    return lan;
}

std::optional<ResourceStabilityMonitor::RemoteMeasurement> ResourceStabilityMonitor::remoteMeasurement(
    const QString& host) const
{
    const auto found = m_remoteCache.constFind(host);
    if (host.isEmpty() || found == m_remoteCache.constEnd())
        return std::nullopt;
    return *found;
}

void ResourceStabilityMonitor::storeRemoteMeasurement(const QString& host, double ratio, const QDateTime& at)
{
    // Replaces the host's earlier measurement, so the cache holds one entry per host string.
    m_remoteCache.insert(host, RemoteMeasurement{ratio, at});
}

void ResourceStabilityMonitor::scheduleRemoteProbeIfNeeded()
{
    // One probe job at a time: refreshes that arrive while a slow SSH call runs start no second
    // one.
    if (m_probing)
        return;
    // Only hosts the user gave an SSH profile: a built-in default address is never
    // probed. The cloud server first, then the local-network host.
    QStringList hosts;
    for (const QString& host : {cloudHost(), lanHost()}) {
        // Both settings may name the same host; it is then probed once.
        if (RemoteShell::isConfigured(host) && !hosts.contains(host))
            hosts.append(host);
    }
    if (hosts.isEmpty())
        return;
    m_probing = true;
    const QPointer<ResourceStabilityMonitor> self(this);
    // Results go to the application object, which outlives every monitor; the guard is
    // checked there, on the thread where the monitor is destroyed.
    QObject* mainThreadTarget = QCoreApplication::instance();
    (void)WorkPool::run([hosts, self, mainThreadTarget] {
        for (const QString& host : hosts) {
            // Leaving the loop still reaches the final queued call, which clears the probing flag.
            if (WorkPool::isShuttingDown())
                break;
            // Only the connection uses the resolved target. The result is stored under the
            // original host string, because lookups use what cloudHost() and lanHost() return.
            const SSHHostRegistry::ResolvedTarget target = SSHHostRegistry::resolve(host);
            const QString output = RemoteShell::run(target.host, target.user, remoteProbeCommand, target.identityFile,
                                                    target.password, &WorkPool::shutdownToken());
            // Output that does not parse stores nothing, so the host's previous measurement stays
            // and simply ages.
            if (const auto ratio = parseProbeOutput(output)) {
                QMetaObject::invokeMethod(
                    mainThreadTarget,
                    [self, host, ratio = *ratio] {
                        if (self)
                            self->storeRemoteMeasurement(host, ratio, Clock::shared().now());
                    },
                    Qt::QueuedConnection);
            }
        }
        // Queued to the same object after the measurements, so they are stored by the time
        // remoteProbeFinished() is emitted.
        QMetaObject::invokeMethod(
            mainThreadTarget,
            [self] {
                if (!self)
                    return;
                // Cleared before the signal, so a slot that refreshes can start the next probe.
                self->m_probing = false;
                Q_EMIT self->remoteProbeFinished();
            },
            Qt::QueuedConnection);
    });
}
