// The last foreground route: one more local plan for requests that are no single-coder
// build, then the model-and-tools loop, and the local-only fallback when the loop throws.

#include "services/engine/AgentEngine.h"

#include "platform/RunBlocking.h"
#include "services/engine/AgentRunContext.h"
#include "services/engine/ForegroundRun.h"
#include "services/engine/LocalPlanAnswer.h"
#include "services/engine/entry/RouteDiagnostics.h"
#include "services/engine/live/ToolCallWording.h"
#include "services/engine/loop/ModelFailure.h"

#include <QPointer>
#include <algorithm>
#include <exception>

QCoro::Task<void> AgentEngine::routeAgentLoop(std::shared_ptr<ForegroundRun> run)
{
    // A single-coder build is the model's to write: a canned plan would only scaffold it.
    if (!run->singleCoderBuild) {
        const std::optional<QString> summary =
            co_await executeLocalPlan(run->prompt, run->root, std::nullopt, false, run->attachments, run->inferred);
        if (summary) {
            LocalPlanAnswer::show(*this, *summary);
            co_return;
        }
        if (run->cancelled())
            co_return;
    }

    m_activity->pushThinking(QStringLiteral("Running agent loop with tools"), AgentThinkingLineKind::action);
    m_activity->appendThought(QStringLiteral("Starting agent loop — model + tools on your Mac"), AgentThoughtPhase::step);
    m_activity->appendChatProgress(QStringLiteral("🔄 Running agent loop with tools…"));

    // A new app written by the model gets the deep loop whatever mode the chat is in.
    const AgentMode loopMode = run->aiDirectBuild ? AgentMode::max : run->mode;
    RouteDiagnostics::e2eDiag(QStringLiteral("enter runLoop root=") + run->root + QStringLiteral(" derozuStyleBuild=")
            + (run->singleCoderBuild ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(" loopMode=")
            + toRaw(loopMode));

    // A handler cannot await, so the failure is carried out of it.
    std::optional<ModelFailure> failure;
    QString answer;
    try {
        answer = co_await runLoop(run->composedPrompt, run->root, loopMode, run->profile, std::nullopt,
                                  run->attachments, run->inferred);
    } catch (const AwaitingObjectGone&) {
        throw;
    } catch (const AgentRunCancelled&) {
        // Stopped: no fallback and no failure mark; the closing step follows.
        co_return;
    } catch (const StepFailedError& error) {
        failure = ModelFailure{false, error.description};
    } catch (const std::exception& error) {
        failure = ModelFailure{false, QString::fromUtf8(error.what())};
    }

    if (failure) {
        co_await agentLoopFallback(run, *failure);
        co_return;
    }
    co_await handleForegroundAnswer(run, answer);
}

QCoro::Task<void> AgentEngine::agentLoopFallback(std::shared_ptr<ForegroundRun> run, ModelFailure failure,
                                                 std::optional<QUuid> codeEditJobID)
{
    if (codeEditJobID) {
        QList<AgentJob> jobs = m_live->jobs();
        const qsizetype removed = jobs.removeIf([&codeEditJobID](const AgentJob& job) { return job.id == *codeEditJobID; });
        if (removed > 0)
            m_live->setJobs(jobs);
    }
    if (run->cancelled())
        co_return;

    const QString task = ToolCallWording::extractUserTask(run->composedPrompt);
    if (!codeEditJobID) {
        m_activity->appendThought(QStringLiteral("AI step failed: ") + failure.description, AgentThoughtPhase::diagnosis);
        m_activity->appendThought(QStringLiteral("Attempting local-only fallback (no remote model)…"), AgentThoughtPhase::route);
    }

    const std::optional<QString> recovered =
        co_await recoverFromModelFailure(failure, task, run->root, run->attachments, run->inferred, 1, std::nullopt);
    if (recovered) {
        run->resultText = *recovered;
        run->failed = !recovered->startsWith(QStringLiteral("✅"));
        m_sessions.appendChatMessage(ChatMessageRole::assistant, *recovered);
        co_return;
    }

    run->failed = true;
    if (ModelFailure::isRecoverableModelFailure(failure.description)) {
        const QString calm = ModelFailure::calmModelSlowMessage(1, failure.description);
        run->resultText = calm;
        m_sessions.appendChatMessage(ChatMessageRole::assistant, calm);
        co_return;
    }
    m_quietErrors->appendAssistantError(failure.description, run->root);
}
