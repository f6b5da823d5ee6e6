// The last foreground route: one more local plan for requests that are no single-coder
// build, then the model-and-tools loop, and the local-only fallback when the loop throws.

#include "services/engine/runs/routes/AgentLoopRoute.h"

#include "platform/RunBlocking.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ChatMessageFactory.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/QuietErrorReporter.h"
#include "services/engine/runs/BackgroundJobs.h"
#include "services/engine/sessions/ChatSessionController.h"
#include "services/engine/common/AgentRunContext.h"
#include "services/engine/runs/LocalPlanAnswer.h"
#include "services/engine/runs/RouteDiagnostics.h"
#include "services/engine/live/ToolCallWording.h"
#include "services/engine/loop/ModelFailure.h"
#include "services/engine/runs/ForegroundRun.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/LocalPlanRunner.h"
#include "services/engine/loop/ModelFailureRecovery.h"
#include "services/foundation/PlatformWords.h"

#include <QPointer>
#include <algorithm>
#include <exception>

QCoro::Task<void> AgentLoopRoute::run(std::shared_ptr<ForegroundRun> run)
{
    const Parts& parts = m_parts;
    // A single-coder build is the model's to write: a canned plan would only scaffold it.
    if (!run->singleCoderBuild) {
        const std::optional<ToolResult> summary =
            co_await parts.agentLoop.localPlans().executeLocalPlan(run->prompt, run->root, std::nullopt, false, run->attachments, run->inferred);
        if (summary) {
            LocalPlanAnswer::show(parts.sessions, parts.activity, *summary);
            co_return;
        }
        if (run->cancelled())
            co_return;
    }

    parts.activity.pushThinking(QStringLiteral("Running agent loop with tools"), AgentThinkingLineKind::action);
    parts.activity.appendThought(QStringLiteral("Starting agent loop — model + tools ") + PlatformWords::onThisMachine(),
                                    AgentThoughtPhase::step);
    parts.activity.appendChatProgress(QStringLiteral("🔄 Running agent loop with tools…"));

    // A new app written by the model gets the deep loop whatever mode the chat is in.
    const AgentMode loopMode = run->aiDirectBuild ? AgentMode::max : run->mode;
    RouteDiagnostics::e2eDiag(QStringLiteral("enter runLoop root=") + run->root + QStringLiteral(" derozuStyleBuild=")
            + (run->singleCoderBuild ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(" loopMode=")
            + toRaw(loopMode));

    // A handler cannot await, so the failure is carried out of it.
    std::optional<ModelFailure> failure;
    QString answer;
    try {
        // The loop works on the request: its reading goes with it, moved to the run's
        // folder when a route moved the run.
        answer = co_await parts.agentLoop.runLoop(run->composedPrompt, run->root, loopMode, run->profile, std::nullopt,
                                                  run->attachments, run->inferred, nullptr, run->reading);
    } catch (const AwaitingObjectGone&) {
        throw;
    } catch (const AgentRunCancelled&) {
        // Stopped: no fallback and no failure mark; the closing step follows.
        co_return;
    } catch (const StepFailedError& error) {
        // Planned work the model kept leaving undone is the run's answer, a failed one.
        if (error.code == StepFailedError::kPlanUnmetCode) {
            run->failed = true;
            run->resultText = QStringLiteral("❌ ") + error.description;
            parts.sessions.appendAppFailure(*run->resultText);
            co_return;
        }
        // The model's own words, refused or cut off, with the line that says so: shown
        // as written, and the run failed. No local fallback stands in for an answer.
        if (error.code == StepFailedError::kAnswerFailedCode) {
            run->failed = true;
            run->resultText = error.description;
            parts.sessions.appendChatMessage(ChatMessageRole::assistant, error.description, ChatFailureKind::failed);
            co_return;
        }
        failure = ModelFailure{false, error.description};
    } catch (const std::exception& error) {
        failure = ModelFailure{false, QString::fromUtf8(error.what())};
    }

    if (failure) {
        co_await fallback(run, *failure);
        co_return;
    }
    co_await parts.answered(run, answer);
}

QCoro::Task<void> AgentLoopRoute::fallback(std::shared_ptr<ForegroundRun> run, ModelFailure failure,
                                          std::optional<QUuid> codeEditJobID)
{
    const Parts& parts = m_parts;
    if (codeEditJobID) {
        QList<AgentJob> jobs = parts.live.jobs();
        const qsizetype removed = jobs.removeIf([&codeEditJobID](const AgentJob& job) { return job.id == *codeEditJobID; });
        if (removed > 0)
            m_parts.background.setJobs(jobs);
    }
    if (run->cancelled())
        co_return;

    const QString task = ToolCallWording::extractUserTask(run->composedPrompt);
    if (!codeEditJobID) {
        parts.activity.appendThought(QStringLiteral("AI step failed: ") + failure.description, AgentThoughtPhase::diagnosis);
        parts.activity.appendThought(QStringLiteral("Attempting local-only fallback (no remote model)…"), AgentThoughtPhase::route);
    }

    const std::optional<ToolResult> recovered =
        co_await parts.agentLoop.recovery().recoverFromModelFailure(failure, task, run->root, run->attachments, run->inferred, 1, std::nullopt);
    if (recovered) {
        run->resultText = recovered->text;
        run->failed = !recovered->ok;
        parts.sessions.appendChatMessage(ChatMessageRole::assistant, recovered->text,
                                         ChatMessageFactory::failureOf(*recovered));
        co_return;
    }

    run->failed = true;
    if (ModelFailure::isRecoverableModelFailure(failure.description)) {
        const QString calm = ModelFailure::calmModelSlowMessage(1, failure.description);
        run->resultText = calm;
        parts.sessions.appendAppMessage(calm, ChatFailureKind::recoverable);
        co_return;
    }
    // Named first: GCC 12 destroys a temporary made inside a co_await expression twice.
    const CancelToken token = run->stopToken();
    co_await parts.quietErrors.appendAssistantError(failure.description, run->root, token);
}
