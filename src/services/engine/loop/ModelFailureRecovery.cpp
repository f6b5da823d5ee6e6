#include "services/engine/loop/ModelFailureRecovery.h"

#include "platform/RunBlocking.h"
#include "services/engine/common/AgentSessionStats.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/AgentLoopHost.h"
#include "services/engine/loop/AgentLoopObserver.h"
#include "services/engine/loop/LocalBuildReport.h"
#include "services/engine/loop/LocalPlanRunner.h"
#include "services/engine/loop/ModelFailure.h"
#include "services/foundation/AgentMessagePresentation.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ShellAppContent.h"
#include "services/tools/XcodeProjectNames.h"
#include "services/understanding/LocalIntentRouter.h"

#include <QPointer>
#include <cmath>
#include <limits>

// What the agent still does for the user when a model step fails or outlives its
// time-out: answer from the machine itself (the existing app, a finished build, the
// project on disk, a local plan, a canned reply), each answer marked with a note, and
// otherwise a calm word about the slow model instead of a raw error.

namespace {

// Whole seconds with the fraction dropped. The time-outs the engine sets are small
// positive numbers; anything a 64-bit count cannot hold is pinned to its ends.
QString recoveryWholeSeconds(double seconds)
{
    if (std::isnan(seconds))
        return QStringLiteral("0");
    constexpr double kLimit = 9.2e18;
    if (seconds >= kLimit)
        return QString::number(std::numeric_limits<qint64>::max());
    if (seconds <= -kLimit)
        return QString::number(std::numeric_limits<qint64>::min());
    return QString::number(qint64(seconds));
}

const QString kRecoverySlowPlanNote = QStringLiteral("\n\n(Model is slow — ran local tools instead.)");
const QString kRecoveryUnreachablePlanNote = QStringLiteral("\n\n(AI unreachable — ran local tools instead.)");

} // namespace

ModelFailureRecovery::ModelFailureRecovery(AgentLoop& loop)
    : m_loop(loop), m_context(loop.context()), m_observer(loop.observer()), m_host(loop.host())
{
}

QCoro::Task<std::optional<ToolResult>> ModelFailureRecovery::answerLocallyAfterModelFailure(
    ModelFailure error, QString task, QString root, QList<ChatAttachment> attachments,
    std::optional<ChatAttachmentContext::InferredTask> inferred, qint64 buildsSucceeded)
{
    const QPointer<QObject> self(&m_context);
    const bool slow = error.isSlow();
    const QString lower = task.toLower();
    if (slow) {
        m_observer.appendThought(QStringLiteral("Model slow — trying local bootstrap and tools first"), AgentThoughtPhase::route);
        m_observer.appendChatProgress(QStringLiteral("⏱ Model is slow — continuing with local tools…"));
    }

    if (LocalIntentRouter::looksLikeRunOnlyIntentPublic(lower)) {
        std::optional<ToolResult> ran = co_await m_loop.localPlans().executeLocalPlan(task, root, std::nullopt, true, attachments, inferred);
        if (!self)
            throw AwaitingObjectGone{};
        if (ran) {
            m_observer.appendThought(QStringLiteral("Run/launch completed locally — no AI needed"), AgentThoughtPhase::tool);
            co_return ran;
        }
    }

    if (std::optional<QString> built = LocalBuildReport::localBuildSuccessMessage(task, root, buildsSucceeded)) {
        m_observer.appendThought(QStringLiteral("Build already succeeded — reporting success without AI"), AgentThoughtPhase::route);
        co_return ToolResult::success(*built);
    }

    if (const std::optional<QString> checked = LocalBuildReport::localProjectCheckReply(task, root)) {
        m_observer.appendThought(QStringLiteral("Local project status check succeeded"), AgentThoughtPhase::tool);
        // An answer about the project, not the task done: the run still counts as failed.
        co_return ToolResult::failure(*checked + QStringLiteral("\n\n(Model was slow — answered with local project check.)"));
    }

    std::optional<ToolResult> planned = co_await m_loop.localPlans().executeLocalPlan(task, root, std::nullopt, true, attachments, inferred);
    if (!self)
        throw AwaitingObjectGone{};
    if (planned) {
        if (LocalIntentRouter::looksLikeSimpleMacAppBuild(lower)
            && ProjectNameSanitizer::isShellAppContent(WorkspaceBoundaryGuard::normalizeWorkspacePath(root))) {
            // The scaffold alone is no answer to a Mac app request: its sources are the
            // bootstrap shell until a model writes the app.
            m_observer.appendThought(QStringLiteral("Local plan skipped — this Mac app needs Swift written by a model, not "
                                         "only the scaffold shell"),
                          AgentThoughtPhase::route);
        } else {
            m_observer.appendThought(QStringLiteral("Local plan executed without remote model"), AgentThoughtPhase::tool);
            planned->text += slow ? kRecoverySlowPlanNote : kRecoveryUnreachablePlanNote;
            co_return planned;
        }
    }

    if (const std::optional<QString> instant = LocalIntentRouter::instantReply(task))
        co_return ToolResult::failure(
            *instant + QStringLiteral("\n\n(Model was slow — replied instantly. Check Settings → Models if tasks fail.)"));
    co_return std::nullopt;
}

QCoro::Task<std::optional<ToolResult>> ModelFailureRecovery::recoverFromModelFailure(
    ModelFailure error, QString task, QString projectRoot, QList<ChatAttachment> attachments,
    std::optional<ChatAttachmentContext::InferredTask> inferred, int step, std::optional<double> timeoutSeconds,
    std::optional<qint64> buildsSucceeded)
{
    const QString root = projectRoot.isEmpty() ? ToolExecutor::defaultProjectsRoot() : projectRoot;
    const qint64 builds = buildsSucceeded.value_or(m_host.sessionStats().buildsSucceeded);
    std::optional<ToolResult> local
        = co_await answerLocallyAfterModelFailure(error, task, root, attachments, inferred, builds);
    if (local)
        co_return local;
    if (!error.isSlow() || !timeoutSeconds)
        co_return std::nullopt;
    co_return ToolResult::failure(ModelFailure::calmModelSlowMessage(
        step, QStringLiteral("Waited ") + recoveryWholeSeconds(*timeoutSeconds) + QStringLiteral("s with no reply.")));
}
