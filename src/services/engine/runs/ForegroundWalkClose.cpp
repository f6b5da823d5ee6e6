// The end of the foreground run: what follows an answer of the agent loop (the
// implementation gate of build-like runs, the answer row, the on-complete actions), and
// the one closing step every run passes, whatever ended it.

#include "services/engine/runs/ForegroundWalk.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ChatRows.h"
#include "services/engine/live/ConnectionCheck.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/ProgressReporter.h"
#include "services/engine/live/ReasoningStream.h"
#include "services/engine/live/RunStatusLine.h"
#include "services/engine/runs/ForegroundParts.h"
#include "services/engine/runs/BackgroundJobs.h"
#include "services/engine/runs/ForegroundRunner.h"
#include "services/engine/runs/QueuedPrompt.h"
#include "services/engine/runs/RunFlows.h"
#include "services/engine/runs/ThinkingPanel.h"
#include "services/engine/runs/TodoQueueDriver.h"
#include "services/engine/sessions/ChatSessionController.h"
#include "services/engine/runs/RouteDiagnostics.h"
#include "services/engine/runs/ForegroundRun.h"
#include "services/foundation/SecretRedactor.h"
#include "services/jobs/UserTaskQueue.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/ImplementationGate.h"
#include "services/engine/loop/OnCompleteActions.h"

#include <functional>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <algorithm>

namespace {

constexpr qsizetype kCloseNotifyTitleLength = 80;

// Build requests whose project must really work before their answer stands.
bool closeIsBuildLike(const ForegroundRun& run)
{
    return run.singleCoderBuild || LocalIntentRouter::prefersResearchFirstAIBuild(run.lower)
        || ProjectNameSanitizer::calculatorFolderName(run.prompt).has_value();
}

} // namespace

QCoro::Task<void> ForegroundWalk::handleForegroundAnswer(std::shared_ptr<ForegroundRun> run, QString answer)
{
    const QPointer<QObject> self(&m_parts.owner);
    RouteDiagnostics::e2eDiag(QStringLiteral("runLoop returned answerLen=") + QString::number(Text::length(answer)));
    m_parts.reasoningStream.finalizeStreamingChat(answer);
    if (run->cancelled())
        co_return;
    m_parts.sessions.appendSessionSummary(true);

    const bool buildLike = closeIsBuildLike(*run);
    const QString root = run->root;
    if (buildLike && !root.isEmpty() && QFileInfo(PathText::join(root, QStringLiteral("project.yml"))).isFile()) {
        const bool functional = co_await m_parts.agentLoop.implementationGate().ensureProjectFunctionalGate(root, run->prompt, run->profile);
        if (!self)
            co_return;
        if (!functional) {
            run->failed = true;
            m_parts.progress.apply(0.95, QStringLiteral("Incomplete"), QStringLiteral("Still placeholder — AI must write Swift"),
                          run->profile.name);
            co_return;
        }
    }

    if (answer.isEmpty()) {
        if (buildLike) {
            run->failed = true;
            run->resultText = QStringLiteral("Model returned an empty reply — retry or check Settings → Models.");
            m_parts.sessions.appendAppMessage(*run->resultText, ChatFailureKind::failed);
        }
        co_return;
    }

    // The loop's answer: whatever its words quote (an error line, a warning), no failure.
    run->resultText = answer;
    m_parts.sessions.appendChatMessage(ChatMessageRole::assistant, answer, ChatFailureKind::none);
    m_parts.activity.logActivity(QStringLiteral("checkmark.circle"), QStringLiteral("Finished"));
    if (!buildLike)
        co_return;

    const OnCompleteOutcome outcome = co_await m_parts.agentLoop.onComplete().fulfillOnCompleteActions(root, true);
    if (!self)
        co_return;
    if (!outcome.summary.isEmpty()) {
        const QString combined = run->resultText.value_or(answer) + QStringLiteral("\n\n") + outcome.summary;
        run->resultText = combined;
        QList<ChatMessage> rows = m_parts.live.messages();
        const auto newest = std::find_if(rows.rbegin(), rows.rend(), [](const ChatMessage& row) {
            return row.role == ChatMessageRole::assistant;
        });
        if (newest != rows.rend()) {
            newest->text = combined;
            m_parts.chatRows.setMessages(rows);
        }
    }
    if (!outcome.succeeded)
        run->failed = true;
}

void ForegroundWalk::closeForegroundRun(ForegroundRun& run)
{
    const ForegroundParts& parts = m_parts;
    const LiveState& live = parts.live;
    // After Stop or a watchdog a newer run may own the foreground: this run's end must
    // not clear that run's flags, panel, progress or to-do, nor send what waits for it.
    const bool ownsForeground = m_siblings.foreground.owns(run.token);
    if (!ownsForeground) {
        parts.sessions.persistCurrentSession(run.root);
        return;
    }

    const auto remainingWork = [&background = m_siblings.background, &live] {
        return background.hasTokens()
            || std::any_of(live.jobs().cbegin(), live.jobs().cend(), std::mem_fn(&AgentJob::isActive));
    };

    m_siblings.foreground.release(run.token);
    parts.runStatusLine.setRunning(remainingWork());
    parts.sessions.persistCurrentSession(run.root);
    const bool cancelled = run.cancelled();
    m_siblings.thinking.finishThinking(run.resultText, run.failed, cancelled);

    if (!run.handedOff && !remainingWork()) {
        if (!cancelled && !run.failed)
            parts.progress.apply(1.0, QStringLiteral("Complete"), QStringLiteral("Ready for next task"),
                                 run.profile.name);
        else if (!cancelled)
            parts.progress.apply(1.0, QStringLiteral("Incomplete"),
                                 QStringLiteral("Check chat for details — retry or switch model"), run.profile.name);
        parts.runStatusLine.setRunning(false);
        parts.progress.setJobProgress(m_siblings.flows.idleProgressSnapshot());
        // A line that still says work goes on, or waits (a reopened chat's), has not
        // said how the run ended.
        const StatusKind status = live.statusKind();
        if (status == StatusKind::progress || status == StatusKind::waiting)
            parts.runStatusLine.post(StatusSource::run, RunStatusLine::doneLine(), StatusKind::done);
    }
    // A stopped run with nothing left keeps the line Stop wrote: it did not finish.
    if (!cancelled || remainingWork())
        parts.runStatusLine.update();

    m_siblings.todos.finishActiveTask(run.failed);

    // What waits goes on also after a stop: Stop has already let the to-do go, and a
    // prompt queued behind the run is the user's next request.
    m_siblings.queued.flushQueuedIfNeeded(run.context, run.root, run.mode, run.profile);
    m_siblings.todos.maybeStartNextUserTask();

    QMetaObject::invokeMethod(
        &parts.owner,
        [&parts, &flows = m_siblings.flows] {
            flows.startTask(RunTaskKind::followUp, std::nullopt, nullptr, parts.connectionCheck.pingServer());
        },
        Qt::QueuedConnection);
    if (!remainingWork())
        // Masked before it is cut, so that no part of a secret is left to show.
        m_siblings.flows.notifyCompleteIfNeeded(
            Text::prefix(SecretRedactor::redact(run.prompt), kCloseNotifyTitleLength));
}
