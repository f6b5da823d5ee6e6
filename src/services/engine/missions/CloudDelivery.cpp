#include "services/engine/missions/CloudDelivery.h"

#include "services/chat/ChatFailureNotice.h"
#include "services/cloud/CloudProjectSync.h"
#include "services/cloud/PullToTempWorkspace.h"
#include "services/engine/common/EngineHostServices.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/ProgressReporter.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QPointer>

namespace CloudDelivery {

QCoro::Task<void> deliverCloudProjectAfterWork(Siblings parts, QString projectRoot, QString reason)
{
    const QPointer<QObject> self(&parts.context);
    const QString folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot);
    const QString again = WorkspaceBoundaryGuard::normalizeWorkspacePath(folder);
    const QString scratch = PullToTempWorkspace::scratchRoot();
    if (again != scratch && !again.startsWith(scratch + QLatin1Char('/')))
        co_return;
    const std::optional<QString> projectId = PullToTempWorkspace::projectId(folder);
    if (!projectId)
        co_return;

    parts.progress.apply(0.96, QStringLiteral("Cloud sync"), QStringLiteral("Pushing to server…"),
                            parts.live.jobProgress().modelName);
    parts.activity.appendLiveFeed(LiveActivityFeedKind::status, QStringLiteral("Syncing to cloud"), reason);
    parts.activity.pushThinking(QStringLiteral("Pushing project to server (source of truth)…"),
                                   AgentThinkingLineKind::action);

    CloudProjectSync& sync = CloudProjectSync::shared();
    // The whole project goes up from its own folder, even when the work was in a
    // subfolder, so that the server's paths stay those of the project.
    const QString projectFolder = sync.boundTempRoot(*projectId).value_or(PullToTempWorkspace::tempFolder(*projectId));
    co_await sync.flushPending();
    if (!self)
        co_return;
    co_await sync.pushFullSnapshot(*projectId, projectFolder);
    if (!self)
        co_return;
    // A sync whose edits did not reach the server fails without touching the folder, so
    // the edits stay there for the next push.
    const CloudSyncOutcome refreshed = co_await sync.syncProject(*projectId, true);
    if (!self)
        co_return;
    const bool delivered = refreshed.ok;
    if (delivered) {
        parts.appendAppMessage(
            QStringLiteral("**Sync complete**\n\n") + refreshed.text + QStringLiteral("\n\nThe temp folder ")
                + PlatformWords::onThisMachine()
                + QStringLiteral(" now matches the server — the server remains the source of truth."),
            ChatFailureKind::none);
        parts.activity.logActivity(QStringLiteral("icloud.and.arrow.up"), QStringLiteral("Cloud sync"), *projectId);
    } else {
        const QString notice = QStringLiteral("⚠️ Could not sync with cloud: ") + refreshed.text + QStringLiteral(".");
        parts.appendAppMessage(notice, ChatFailureNotice::failureKind(notice));
    }
    parts.progress.apply(1.0, QStringLiteral("Complete"),
                            delivered ? QStringLiteral("Synced to cloud") : QStringLiteral("Cloud sync failed"),
                            parts.live.jobProgress().modelName);
    if (EngineHostServices* host = parts.hostServices)
        host->schedulePush();
}

} // namespace CloudDelivery
