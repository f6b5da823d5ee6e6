#include "services/engine/AgentEngine.h"

#include "platform/NotificationHub.h"
#include "services/engine/LocalPlanActions.h"
#include "services/foundation/SecretRedactor.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/jobs/AgentWorkStatus.h"
#include "services/jobs/JobProgress.h"
#include "services/routing/ModelRegistry.h"
#include <QCoroTask>

#include <QMetaType>
#include <algorithm>
#include <QPointer>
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

AgentEngine::AgentEngine(EngineWorkspaceActions* workspaceActions, EngineHostServices* hostServices, QObject* parent)
    : QObject(parent)
    , m_workspaceActions(workspaceActions)
    , m_hostServices(hostServices)
    , m_taskManager(new AgentTaskManager(this))
    , m_live(std::make_unique<LiveState>())
    , m_activity(std::make_unique<ActivityRecorder>(*m_live, liveHost(), *m_taskManager))
    , m_trace(std::make_unique<ReasoningTrace>(*m_live, liveHost(), *m_activity))
    , m_reasoningStream(std::make_unique<ReasoningStream>(*m_live, *m_activity))
    , m_terminalStream(std::make_unique<TerminalStreamRelay>(liveHost(), *m_activity))
    , m_progressPulse(std::make_unique<ProgressPulse>(liveHost(), *m_live))
    , m_heartbeat(std::make_unique<LiveHeartbeat>(*m_live, liveHost(), *m_activity))
    , m_sessions(*this)
    , m_runs(*this)
{
    m_state.localPlanActions = std::make_shared<LocalPlanActions>();
    // The engine is the receiver's context: a notice after it is gone reaches nothing,
    // and the values are applied in a later turn of the main loop, after the poster's
    // signal has returned.
    m_state.progressObserver = connect(
        &NotificationHub::shared(), &NotificationHub::posted, this,
        [this](const QString& name, const QVariantMap& userInfo) {
            if (name != JobProgress::updatedNotification())
                return;
            QMetaObject::invokeMethod(
                this, [this, userInfo] { applyProgressNotification(userInfo); }, Qt::QueuedConnection);
        });
}

AgentEngine::~AgentEngine()
{
    disconnect(m_state.progressObserver);
}

void AgentEngine::applyProgressNotification(const QVariantMap& userInfo)
{
    const QString model = engineProgressText(userInfo.value(QStringLiteral("model")));
    applyProgress(engineProgressFraction(userInfo.value(QStringLiteral("fraction"))),
                  engineProgressText(userInfo.value(QStringLiteral("phase"))),
                  engineProgressText(userInfo.value(QStringLiteral("detail"))),
                  model.isEmpty() ? std::nullopt : std::optional<QString>(model));
}

void AgentEngine::bindRegistry(ModelRegistry* registry)
{
    m_state.registry = registry;
    pingServer(); // runs on by itself; the task ends when the test has answered
}

void AgentEngine::applyProgress(double fraction, const QString& phase, const QString& detail,
                                const std::optional<QString>& model)
{
    QString modelName;
    if (model)
        modelName = *model;
    else if (m_state.registry)
        modelName = m_state.registry->activeProfile().name;
    else
        modelName = m_live->jobProgress().modelName;

    JobProgressSnapshot snapshot = m_live->jobProgress();
    snapshot.fraction = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    snapshot.phase = phase;
    snapshot.detail = detail;
    snapshot.modelName = modelName;
    m_live->setJobProgress(snapshot);

    const QString detailTail = detail.isEmpty() ? QString() : QStringLiteral(" · ") + detail;
    if (fraction >= 1) {
        if (phase == QLatin1String("Incomplete") || phase == QLatin1String("Failed")) {
            m_live->setStatusLine(QStringLiteral("⚠ ") + phase + detailTail);
            m_activity->appendLiveFeed(LiveActivityFeedKind::failure, phase, detail, fraction);
        } else {
            m_live->setStatusLine(QStringLiteral("✓ 100% — ") + phase + detailTail);
            m_activity->appendLiveFeed(LiveActivityFeedKind::success, phase, detail, 1.0);
        }
    } else if (fraction > 0) {
        m_live->setStatusLine(snapshot.percentText() + QStringLiteral(" — ") + phase + detailTail);
        if (m_live->isRunning()) {
            const std::optional<QString> project = m_runs.activeParsedJob()
                ? std::optional<QString>(m_runs.activeParsedJob()->workerProjectTitle())
                : std::nullopt;
            m_activity->touchLiveActivity(AgentWorkStatus::subStatus(phase, detail, project,
                                                                     int(m_state.xcodeBuildAttempt)));
            m_activity->appendLiveFeed(LiveActivityFeedKind::status, phase, detail, fraction);
        }
    }

    if (!modelName.isEmpty())
        m_live->setLiveActiveModelName(modelName);
    m_activity->syncWorkingTasks();
}

void AgentEngine::stop()
{
    m_runs.stop();
}

void AgentEngine::stopTask(const QUuid& taskID)
{
    m_runs.stopTask(taskID);
}

void AgentEngine::runNow(const QString& prompt, const QString& context, const std::optional<QString>& projectRoot,
                         AgentMode mode, const ModelProfile& profile, const QList<ChatAttachment>& attachments,
                         const std::optional<ChatAttachmentContext::InferredTask>& inferred)
{
    m_runs.runNow(prompt, context, projectRoot, mode, profile, attachments, inferred);
}
