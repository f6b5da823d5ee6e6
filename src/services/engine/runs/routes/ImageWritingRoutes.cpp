// The foreground routes for work that is not software: one image through the local
// image plan, and one piece of writing through one model call. Neither starts workers.

#include "services/engine/runs/routes/ImageWritingRoutes.h"

#include "platform/Text.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ProgressReporter.h"
#include "services/engine/missions/MissionCoordinator.h"
#include "services/engine/sessions/ChatSessionController.h"
#include "services/engine/runs/ForegroundRun.h"
#include "services/engine/runs/routes/ChatReplyWriter.h"
#include "services/media/MediaConfig.h"
#include "services/understanding/IntentRouteLog.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/LocalPlanRunner.h"

#include <QPointer>

namespace {

// The activity rows of these routes name the request by its opening words.
constexpr qsizetype kImageWritingDetailLength = 40;

} // namespace

QCoro::Task<void> ImageWritingRoutes::earlyImage(std::shared_ptr<ForegroundRun> run)
{
    const Parts& parts = m_parts;
    const QPointer<QObject> self(&parts.owner);
    // A hyper-army display left from an earlier run must not sit over a single image.
    parts.missions.clearHyperMission();
    parts.progress.setHyperModeActive(false);

    LocalIntentRouter::logIntentRoute(QStringLiteral("runNow.imageEarly"), run->prompt);
    const QString model = run->profile.name;
    parts.progress.apply(0.1, QStringLiteral("Generating image"), QStringLiteral("Single SD job"), model);
    parts.activity.pushThinking(QStringLiteral("Image task — SD WebUI (one job at a time)"), AgentThinkingLineKind::action);

    const std::optional<ToolResult> summary
        = co_await parts.agentLoop.localPlans().executeLocalPlan(run->prompt, run->root, std::nullopt, true, run->attachments, run->inferred);
    if (!self)
        co_return;
    // The plan has shown its own steps and summary, a failed one included.
    if (summary) {
        parts.progress.apply(1.0, QStringLiteral("Complete"), QStringLiteral("Image done"), model);
        co_return;
    }
    parts.sessions.appendAppFailure(
        QStringLiteral("❌ Could not run image plan — check Settings → Media and SD WebUI at ")
            + MediaConfig::sdWebUIURL() + QStringLiteral("."));
    parts.progress.apply(1.0, QStringLiteral("Failed"), QStringLiteral("Image plan missing"), model);
}

QCoro::Task<bool> ImageWritingRoutes::writing(std::shared_ptr<ForegroundRun> run)
{
    const Parts& parts = m_parts;
    const QPointer<QObject> self(&parts.owner);
    const QString model = run->profile.name;
    parts.progress.apply(0.12, QStringLiteral("Writing"), QStringLiteral("Direct AI — no worker army"), model);
    parts.activity.pushThinking(QStringLiteral("Writing task — one AI call (no Ruvev Odiz)"), AgentThinkingLineKind::planning);

    // Stop ends the model call with the run, instead of leaving it to its time-out. The token
    // is a local: g++ 12 destroys a token temporary written inside the co_await expression
    // twice and so frees the run's own token under it.
    const CancelToken stop = run->stopToken();
    const std::optional<QString> reply
        = co_await parts.replyWriter.creativeWritingReply(run->prompt, run->profile, stop);
    if (!self)
        co_return true;
    // Only a missing reply passes the request on; whatever text came back is the answer.
    if (!reply)
        co_return false;
    parts.sessions.appendChatMessage(ChatMessageRole::assistant, *reply);
    parts.activity.logActivity(QStringLiteral("doc.text"), QStringLiteral("Writing"),
                            Text::prefix(run->prompt, kImageWritingDetailLength));
    parts.progress.apply(1.0, QStringLiteral("Complete"), QStringLiteral("Writing done"), model);
    co_return true;
}

QCoro::Task<bool> ImageWritingRoutes::lateImage(std::shared_ptr<ForegroundRun> run)
{
    const Parts& parts = m_parts;
    const QPointer<QObject> self(&parts.owner);
    const QString model = run->profile.name;
    parts.progress.apply(0.1, QStringLiteral("Generating image"), QStringLiteral("Single SD job — no worker army"), model);
    parts.activity.pushThinking(QStringLiteral("Image task — calling SD WebUI directly (one at a time)"),
                             AgentThinkingLineKind::action);

    const std::optional<ToolResult> summary
        = co_await parts.agentLoop.localPlans().executeLocalPlan(run->prompt, run->root, std::nullopt, true, run->attachments, run->inferred);
    if (!self)
        co_return true;
    if (!summary)
        co_return false;
    parts.progress.apply(1.0, QStringLiteral("Complete"), QStringLiteral("Image done"), model);
    // A failed plan is marked by the icon alone; its summary is already in the chat.
    const QString icon = summary->ok ? QStringLiteral("photo.fill") : QStringLiteral("xmark.circle.fill");
    parts.activity.logActivity(icon, QStringLiteral("Generate Image"), Text::prefix(run->prompt, kImageWritingDetailLength));
    co_return true;
}
