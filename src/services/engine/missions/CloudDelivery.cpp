#include "services/engine/missions/CloudDelivery.h"

#include "services/cloud/CloudProjectSync.h"
#include "services/cloud/PullToTempWorkspace.h"
#include "services/engine/AgentEngine.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QPointer>

namespace CloudDelivery {

QCoro::Task<void> deliverCloudProjectAfterWork(AgentEngine& engine, QString projectRoot, QString reason)
{
    const QPointer<AgentEngine> self(&engine);
    const QString folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot);
    const QString again = WorkspaceBoundaryGuard::normalizeWorkspacePath(folder);
    const QString scratch = PullToTempWorkspace::scratchRoot();
    if (again != scratch && !again.startsWith(scratch + QLatin1Char('/')))
        co_return;
    const std::optional<QString> projectId = PullToTempWorkspace::projectId(folder);
    if (!projectId)
        co_return;

    engine.progress().apply(0.96, QStringLiteral("Cloud sync"), QStringLiteral("Pushing to server…"),
                            engine.live().jobProgress().modelName);
    engine.activity().appendLiveFeed(LiveActivityFeedKind::status, QStringLiteral("Syncing to cloud"), reason);
    engine.activity().pushThinking(QStringLiteral("Pushing project to server (source of truth)…"),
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
        engine.sessions().appendAppMessage(
            QStringLiteral("**Sync complete**\n\n") + refreshed.text + QStringLiteral("\n\nThe temp folder ")
                + PlatformWords::onThisMachine()
                + QStringLiteral(" now matches the server — the server remains the source of truth."));
        engine.activity().logActivity(QStringLiteral("icloud.and.arrow.up"), QStringLiteral("Cloud sync"), *projectId);
    } else {
        engine.sessions().appendAppMessage(
            QStringLiteral("⚠️ Could not sync with cloud: ") + refreshed.text
                + QStringLiteral("."));
    }
    engine.progress().apply(1.0, QStringLiteral("Complete"),
                            delivered ? QStringLiteral("Synced to cloud") : QStringLiteral("Cloud sync failed"),
                            engine.live().jobProgress().modelName);
    if (EngineHostServices* host = engine.hostServices())
        host->schedulePush();
}

} // namespace CloudDelivery
