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
    const CloudSyncOutcome flushed = co_await sync.flushPending();
    if (!self)
        co_return;
    const CloudSyncOutcome pushed = co_await sync.pushSnapshot(*projectId, folder);
    if (!self)
        co_return;

    bool delivered = false;
    if (!flushed.ok || !pushed.ok) {
        const QString why = !flushed.ok ? flushed.text : pushed.text;
        engine.sessions().appendChatMessage(ChatMessageRole::assistant,
                                            QStringLiteral("⚠️ Could not push to cloud: ") + why
                                                + QStringLiteral(". Edits stay queued for the next push."));
    } else {
        const CloudSyncOutcome refreshed = co_await sync.syncProject(*projectId, true);
        if (!self)
            co_return;
        if (refreshed.ok) {
            delivered = true;
            engine.sessions().appendChatMessage(
                ChatMessageRole::assistant,
                QStringLiteral("**Sync complete**\n\n") + refreshed.text + QStringLiteral("\n\nThe temp folder ")
                    + PlatformWords::onThisMachine()
                    + QStringLiteral(" now matches the server — the server remains the source of truth."));
            engine.activity().logActivity(QStringLiteral("icloud.and.arrow.up"), QStringLiteral("Cloud sync"), *projectId);
        } else {
            engine.sessions().appendChatMessage(ChatMessageRole::assistant,
                                                QStringLiteral("⚠️ Could not refresh from cloud: ") + refreshed.text
                                                    + QStringLiteral(". Edits were queued for push."));
        }
    }
    engine.progress().apply(1.0, QStringLiteral("Complete"),
                            delivered ? QStringLiteral("Synced to cloud") : QStringLiteral("Cloud sync failed"),
                            engine.live().jobProgress().modelName);
    if (EngineHostServices* host = engine.hostServices())
        host->schedulePush();
}

} // namespace CloudDelivery
