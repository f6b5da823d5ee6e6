/*
 * Carries a progress report to the progress snapshot, the status line, the live feed and the
 * working tasks. A report arrives either by a direct call of `apply()` or as a posted notice,
 * which is filtered by name, queued on the main loop, converted to typed values and then given to
 * `apply()` as well. Updates of single fields copy the current snapshot, change their own part and
 * write it back, so what the others set survives.
 */
#include "services/engine/live/ProgressReporter.h"

#include "platform/NotificationHub.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/LiveStateHost.h"
#include "services/engine/live/RunStatusLine.h"
#include "services/jobs/AgentWorkStatus.h"
#include "services/jobs/JobProgress.h"

#include <QMetaType>
#include <algorithm>
#include <cmath>

namespace {

// A poster's "fraction": any number counts, every other value (or none) is 0.
double engineProgressFraction(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toDouble();
    default:
        return 0;
    }
}

QString engineProgressText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

ProgressReporter::ProgressReporter(LiveState& live, RunStatusLine& statusLine, LiveStateHost& host, ActivityRecorder& activity,
                                   std::function<std::optional<QString>()> activeModelName)
    : m_live(live)
    , m_statusLine(statusLine)
    , m_host(host)
    , m_activity(activity)
    , m_activeModelName(std::move(activeModelName))
{
    // The values are applied in a later turn of the main loop, after the poster's signal
    // has returned.
    m_observer = QObject::connect(
        &NotificationHub::shared(), &NotificationHub::posted, &m_context,
        [this](const QString& name, const QVariantMap& userInfo) {
            // The signal carries the notice's name as an argument, so other notices have to be
            // turned away here.
            if (name != JobProgress::updatedNotification())
                return;
            // The map is captured by value because the signal's reference may be gone when the
            // queued call runs. Calls still waiting when `m_context` is destroyed are dropped by
            // Qt, so `this` is not used after the reporter's end.
            QMetaObject::invokeMethod(
                &m_context, [this, userInfo] { applyNotification(userInfo); }, Qt::QueuedConnection);
        });
}

ProgressReporter::~ProgressReporter()
{
    QObject::disconnect(m_observer);
}

void ProgressReporter::applyNotification(const QVariantMap& userInfo)
{
    // A missing, mistyped or empty name is passed on as absent, which lets `apply()` choose one;
    // an empty string would be taken as the name itself.
    const QString model = engineProgressText(userInfo.value(QStringLiteral("model")));
    apply(engineProgressFraction(userInfo.value(QStringLiteral("fraction"))),
          engineProgressText(userInfo.value(QStringLiteral("phase"))),
          engineProgressText(userInfo.value(QStringLiteral("detail"))),
          model.isEmpty() ? std::nullopt : std::optional<QString>(model));
}

void ProgressReporter::setHyperModeActive(bool active)
{
    JobProgressSnapshot progress = m_live.jobProgress();
    progress.hyperModeActive = active;
    m_live.setJobProgress(progress);
}

void ProgressReporter::apply(double fraction, const QString& phase, const QString& detail,
                             const std::optional<QString>& model)
{
    // A given name wins even when it is empty: it then blanks the snapshot's name, while the live
    // model name below stays as it was.
    QString modelName;
    if (model)
        modelName = *model;
    else if (const std::optional<QString> active = m_activeModelName ? m_activeModelName() : std::nullopt)
        modelName = *active;
    else
        modelName = m_live.jobProgress().modelName;

    // Starting from the current snapshot keeps the fields not set here, such as `hyperModeActive`.
    JobProgressSnapshot snapshot = m_live.jobProgress();
    // NaN is handled before the clamp, which would hand it back unchanged. 1.4 becomes 1.0 and
    // -0.2 becomes 0.0.
    snapshot.fraction = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    snapshot.phase = phase;
    snapshot.detail = detail;
    snapshot.modelName = modelName;
    m_live.setJobProgress(snapshot);

    const QString detailTail = detail.isEmpty() ? QString() : QStringLiteral(" · ") + detail;
    // The branches test the fraction as given, not the clamped one: 1.4 counts as finished, while
    // 0, a negative value and NaN match neither branch and update the bar without a status line or
    // feed row.
    if (fraction >= 1) {
        // A full bar alone does not mean success; these two phase names, matched exactly, turn the
        // end into a failure. Any other phase, say "Build" with detail "3 files", posts "✓ 100% —
        // Build · 3 files".
        if (phase == QLatin1String("Incomplete") || phase == QLatin1String("Failed")) {
            m_statusLine.post(StatusSource::progress, QStringLiteral("⚠ ") + phase + detailTail, StatusKind::failed);
            m_activity.appendLiveFeed(LiveActivityFeedKind::failure, phase, detail, fraction);
        } else {
            m_statusLine.post(StatusSource::progress, QStringLiteral("✓ 100% — ") + phase + detailTail, StatusKind::done);
            m_activity.appendLiveFeed(LiveActivityFeedKind::success, phase, detail, 1.0);
        }
    } else if (fraction > 0) {
        m_statusLine.post(StatusSource::progress, snapshot.percentText() + QStringLiteral(" — ") + phase + detailTail, StatusKind::progress);
        // Outside a run the status line still shows the progress, but the live activity and its
        // feed are left alone.
        if (m_live.isRunning()) {
            const std::optional<ParsedUserJob>& job = m_host.liveForegroundJob();
            const std::optional<QString> project = job
                ? std::optional<QString>(job->workerProjectTitle())
                : std::nullopt;
            m_activity.touchLiveActivity(AgentWorkStatus::subStatus(phase, detail, project,
                                                                    m_host.liveBuildAttempt()));
            m_activity.appendLiveFeed(LiveActivityFeedKind::status, phase, detail, fraction);
        }
    }

    if (!modelName.isEmpty())
        m_live.setLiveActiveModelName(modelName);
    // Runs for every report, including one at 0, and comes last so that the snapshot and the model
    // name are already up to date.
    m_activity.syncWorkingTasks();
}

void ProgressReporter::setJobProgress(const JobProgressSnapshot& value)
{
    m_live.setJobProgress(value);
}

void ProgressReporter::setLiveActiveModelName(const QString& value)
{
    m_live.setLiveActiveModelName(value);
}
