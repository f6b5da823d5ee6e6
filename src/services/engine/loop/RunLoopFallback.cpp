/*
 * Turns a failed model step into a reply made without the model, or into an error when that isn't
 * possible. Control passes through a series of attempts, and the first that yields a text ends the
 * coroutine. Attempts that need no model come from the loop's plan runner, the build report and
 * the recovery, while the observer is told which route was taken. The order matters, since later
 * attempts are more general and would otherwise answer for the specific ones.
 */
#include "services/engine/loop/RunLoopFallback.h"

#include "platform/RunBlocking.h"
#include "services/ai/AIEndpoints.h"
#include "services/engine/live/ToolCallWording.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/AgentLoopObserver.h"
#include "services/engine/loop/LocalBuildReport.h"
#include "services/engine/loop/LocalBuildSupport.h"
#include "services/engine/loop/LocalPlanRunner.h"
#include "services/engine/loop/ModelFailure.h"
#include "services/engine/loop/ModelFailureRecovery.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectBuildStatus.h"
#include "services/tools/XcodeProjectNames.h"
#include "services/understanding/LocalIntentRouter.h"

#include <QPointer>

// The decision chain a run enters when its model step fails. A time-out goes to the
// recovery. Any other failure is taken as an unreachable model (try what the machine can
// do, with a note saying so) at the first step, after a build of this run succeeded,
// or for a polish worker; otherwise as a slow one. Only when nothing local answers and
// the failure is not one shown calmly does the run end with an error.

RunLoopFallback::RunLoopFallback(AgentLoop& loop) : m_loop(loop), m_context(loop.context()), m_observer(loop.observer()) {}

// All parameters are values, so the coroutine's frame keeps them alive while it is suspended.
QCoro::Task<QString> RunLoopFallback::runLoopFallbackAfterModelFailure(
    ModelStepOutcome failure, int step, double timeoutSeconds, QString userPrompt, std::optional<QString> projectRoot,
    std::optional<QUuid> jobID, QList<ChatAttachment> attachments,
    std::optional<ChatAttachmentContext::InferredTask> inferred, AgentSessionStats stats,
    std::optional<RequestReading> reading)
{
    // Guards the members: the context may be destroyed during an await, so this is checked after
    // each one before the loop or observer is touched again.
    const QPointer<QObject> self(&m_context);
    const ModelFailure error = ModelFailure::of(failure);
    const QString task = ToolCallWording::extractUserTask(userPrompt);
    const QString lower = task.toLower();
    // Without a project root the local tools work in the default projects folder, so the folder
    // passed on comes from one of the two.
    const QString folder
        = projectRoot && !projectRoot->isEmpty() ? *projectRoot : ToolExecutor::defaultProjectsRoot();

    // This branch always returns or throws, so a timed-out step never gets to the local plans
    // below or to the final error.
    if (error.stepTimedOut) {
        std::optional<ToolResult> recovered
            = co_await m_loop.recovery().recoverFromModelFailure(error, task, folder, attachments, inferred, step, timeoutSeconds,
                                               stats.buildsSucceeded);
        if (!self)
            throw AwaitingObjectGone{};
        if (recovered)
            co_return recovered->text;
        // A known time-out always gets at least the calm text; kept for safety.
        co_return ModelFailure::calmModelSlowMessage(step, error.description);
    }

    const bool polishWorker = m_loop.buildSupport().isOptionalPolishWorker(jobID);
    // Step 3 with no successful build goes straight to the slow path, while step 3 after one
    // successful build comes in here.
    const bool unreachablePath = step <= 1 || stats.buildsSucceeded >= 1 || polishWorker;
    if (unreachablePath) {
        m_observer.appendThought(QStringLiteral("Step ") + QString::number(step) + QStringLiteral(" model call failed: ")
                          + error.description,
                                  AgentThoughtPhase::diagnosis);

        // Run requests are tried before the build report; otherwise a request to launch an app
        // could be answered with news of its build. An empty result falls through to the attempts
        // below.
        if (LocalIntentRouter::looksLikeRunOnlyIntentPublic(lower)) {
            std::optional<ToolResult> ran
                = co_await m_loop.localPlans().executeLocalPlan(task, folder, jobID, !jobID, attachments, inferred);
            if (!self)
                throw AwaitingObjectGone{};
            if (ran) {
                m_observer.appendThought(QStringLiteral("Run/launch completed locally — stopping agent loop"),
                              AgentThoughtPhase::route);
                co_return ran->text;
            }
        }

        // The pointer refers to the coroutine's own `reading` parameter, and is null when the
        // request has no reading.
        if (const std::optional<QString> built = LocalBuildReport::localBuildSuccessMessage(
                task, folder, stats.buildsSucceeded, reading ? &*reading : nullptr)) {
            m_observer.appendThought(QStringLiteral("Build already succeeded — reporting success without AI"),
                          AgentThoughtPhase::route);
            co_return *built;
        }

        // Needs a built app on disk, not a build counted in this run, so a polish worker that
        // built nothing itself can still end here without failing.
        if (polishWorker
            && ProjectBuildStatus::findBuiltApp(WorkspaceBoundaryGuard::normalizeWorkspacePath(folder))) {
            m_observer.appendThought(QStringLiteral("Polish slice skipped — build OK, Ollama busy"), AgentThoughtPhase::route);
            co_return QStringLiteral("⚠️ **Polish skipped** — xcodebuild already succeeded for this project.\n\n"
                                     "Ollama was busy (503). Core build is done; README/docs polish can wait.");
        }

        m_observer.appendThought(QStringLiteral("Falling back to local tools (xcodebuild, read_file, analyze_image)…"),
                      AgentThoughtPhase::route);
        // Posted only now, because the earlier attempts answer without telling the chat that the
        // model is unreachable.
        m_observer.appendChatProgress(QStringLiteral("⚠️ Model unreachable — running local tools ")
                                      + PlatformWords::onThisMachine() + QStringLiteral("…"));

        // Tried before the general plan, so a question about the project's state is answered
        // without running one.
        if (const std::optional<QString> checked = LocalBuildReport::localProjectCheckReply(task, folder)) {
            m_observer.appendThought(QStringLiteral("Local project status check succeeded"), AgentThoughtPhase::tool);
            co_return *checked + QStringLiteral("\n\n(AI unreachable — answered with local project check. Fix Ollama at ")
                + AIClient::lanHostAddress() + QStringLiteral(":11434 or add Fallback API key.)");
        }

        // Unlike the earlier call, this one takes any task, not just run requests. When it gives
        // nothing, control goes on to the slow path.
        std::optional<ToolResult> planned = co_await m_loop.localPlans().executeLocalPlan(task, folder, jobID, !jobID, attachments, inferred);
        if (!self)
            throw AwaitingObjectGone{};
        if (planned) {
            m_observer.appendThought(QStringLiteral("Local plan executed without remote model"), AgentThoughtPhase::tool);
            co_return planned->text + QStringLiteral("\n\n(AI unreachable — ran local tools instead.)");
        }
    }

    // The slow path.
    std::optional<ToolResult> local
        = co_await m_loop.recovery().answerLocallyAfterModelFailure(error, task, folder, attachments, inferred, stats.buildsSucceeded);
    if (!self)
        throw AwaitingObjectGone{};
    // Reached both by failures that skipped the block above and by those that found no answer in
    // it.
    if (local)
        co_return local->text;
    // The calm text is returned as an ordinary reply, so the caller sees a finished run instead of
    // an exception.
    if (ModelFailure::isRecoverableModelFailure(error.description))
        co_return ModelFailure::calmModelSlowMessage(step, error.description);
    // The last resort: the step number and the failure's description travel in the exception.
    throw ModelFailure::aiStepError(QStringLiteral("AI step failed at step ") + QString::number(step) + QStringLiteral(": ")
                      + error.description);
}
