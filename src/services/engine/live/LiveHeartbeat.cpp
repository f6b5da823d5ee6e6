#include "services/engine/live/LiveHeartbeat.h"

#include "platform/Clock.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/LiveStateHost.h"
#include "services/jobs/AgentWorkStatus.h"

#include <chrono>

namespace {

constexpr qint64 kQuietMs = 2000;

// The heartbeat phrases, taken in turn while nothing more specific is known.
const QString& heartbeatPhrase(qint64 tick)
{
    static const QStringList phrases{QStringLiteral("Planning next moves…"), QStringLiteral("Exploring project files…"),
                                     QStringLiteral("Coordinating next step…"), QStringLiteral("Still working…")};
    return phrases.at(int(tick % phrases.size()));
}

} // namespace

LiveHeartbeat::LiveHeartbeat(LiveState& live, LiveStateHost& host, ActivityRecorder& recorder)
    : m_live(live), m_host(host), m_recorder(recorder)
{
}

void LiveHeartbeat::start()
{
    m_heartbeatTask.reset();
    m_heartbeatTick = 0;
    // The handle belongs to this object: dropping it with the object stops the beats.
    m_heartbeatTask = Clock::shared().repeating(std::chrono::seconds(3), &m_live, [this] {
        if (!m_live.isRunning()) {
            m_heartbeatTask.reset();
            return;
        }
        const QDateTime now = Clock::shared().now();
        const QDateTime last = m_recorder.lastLiveActivityAt().value_or(m_live.thinkingStartedAt().value_or(now));
        if (last.msecsTo(now) >= kQuietMs)
            beat();
    });
}

void LiveHeartbeat::stop()
{
    m_heartbeatTask.reset();
}

void LiveHeartbeat::beat()
{
    ++m_heartbeatTick;
    QString status = heartbeatPhrase(m_heartbeatTick);
    const std::optional<ParsedUserJob>& job = m_host.liveForegroundJob();
    const std::optional<QString> projectTitle =
        job ? std::optional<QString>(job->workerProjectTitle()) : std::nullopt;
    const QString& phase = m_live.jobProgress().phase;
    using Action = ParsedUserJob::PrimaryAction;
    if (!phase.isEmpty() && phase != QLatin1String("Complete") && phase != QLatin1String("Failed")) {
        status = AgentWorkStatus::subStatus(phase, m_live.jobProgress().detail, projectTitle, m_host.liveBuildAttempt());
    } else if (job) {
        switch (job->primaryAction) {
        case Action::addFeature:
        case Action::fix:
            status = job->initialWorkerSubStatus();
            break;
        case Action::build:
            status = QStringLiteral("Building ") + *projectTitle + QStringLiteral(" in Xcode");
            break;
        case Action::scaffold:
            status = QStringLiteral("Scaffolding ") + *projectTitle;
            break;
        default:
            break;
        }
    }
    m_recorder.touchLiveActivity(status, projectTitle);
    m_recorder.appendLiveFeed(LiveActivityFeedKind::heartbeat, status, projectTitle.value_or(QString()));
}
