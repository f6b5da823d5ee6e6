// The one foreground run: its start (the user's row, the busy flags, the live panel and
// the run's task) and its end (the answer in the chat, the flags cleared, the queued
// prompt sent). Also the road every dispatched run takes through the agent loop.

#include "services/engine/AgentEngine.h"

#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/RunBlocking.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/jobs/CrashResumeRouter.h"
#include "services/jobs/UserTaskQueue.h"
#include "services/routing/ModelRegistry.h"

#include <QPointer>
#include <algorithm>
#include <exception>

void AgentEngine::runNow(const QString& prompt, const QString& context, const std::optional<QString>& projectRoot,
                         AgentMode mode, const ModelProfile& profile, const QList<ChatAttachment>& attachments,
                         const std::optional<ChatAttachmentContext::InferredTask>& inferred)
{
    CrashResumeRouter::rememberActionable(prompt, projectRoot);
    ChatMessage row = newChatMessage(ChatMessageRole::user, prompt);
    row.attachments = attachments;
    QList<ChatMessage> messages = m_state.messages;
    messages.append(row);
    setMessages(messages);

    // The flags and the token come first: the run reads its token as it starts, and
    // Stop and the watchdogs must see the run from its first moment.
    m_state.foregroundBusy = true;
    m_state.foregroundStartedAt = Clock::shared().now();
    setIsRunning(true);
    const auto token = std::make_shared<CancelToken>();
    m_state.cancelTask = token;
    beginThinking(prompt, attachments, projectRoot);
    updateStatusLine();

    runForegroundTask(prompt, context, projectRoot, mode, profile, attachments, inferred,
                      token); // runs on by itself; Stop reaches it through the token
}

QCoro::Task<void> AgentEngine::runForegroundTask(QString prompt, QString context, std::optional<QString> projectRoot,
                                                 AgentMode mode, ModelProfile profile,
                                                 QList<ChatAttachment> attachments,
                                                 std::optional<ChatAttachmentContext::InferredTask> inferred,
                                                 std::shared_ptr<CancelToken> token)
{
    const QPointer<AgentEngine> self(this);
    // The to-do this run carries out, if any; read before the first suspension, while
    // it is still the one the request entry was started for.
    const std::optional<QUuid> todo = m_state.activeUserTaskID;
    const QString root = projectRoot.value_or(QString());
    const QString work = dispatchedWorkPrompt(context, root, prompt);
    DispatchedRunEnd end = co_await awaitDispatchedRun(work, projectRoot, mode, profile, std::nullopt, attachments,
                                                       inferred);
    if (end.kind == DispatchedRunEnd::Kind::engineGone || !self)
        co_return;
    // A run that was stopped may still have come back with an answer from its last
    // step; the user asked for it to end, so it ends quietly.
    if (token->isCancelled())
        end.kind = DispatchedRunEnd::Kind::cancelled;

    // After Stop or a watchdog a newer run may own the foreground: this run's end must
    // not clear that run's flags, panel or to-do.
    const bool current = m_state.cancelTask == token;
    const bool ownsForeground = current || !m_state.foregroundBusy;

    if (end.kind == DispatchedRunEnd::Kind::answered) {
        appendChatMessage(ChatMessageRole::assistant, end.text);
        if (current)
            finishThinking(end.text, false);
    } else if (end.kind == DispatchedRunEnd::Kind::failed) {
        appendAssistantError(end.text, root);
        if (current)
            finishThinking(std::nullopt, true);
    }
    // A cancelled run has its displays closed by whoever cancelled it.

    if (ownsForeground) {
        m_state.foregroundBusy = false;
        m_state.foregroundStartedAt.reset();
    }
    // Stop has already cancelled the to-do and let it go; a to-do started since then
    // belongs to a newer request.
    if (todo && m_state.activeUserTaskID == todo) {
        m_state.activeUserTaskID.reset();
        UserTaskQueue& queue = userTaskQueue();
        if (end.kind == DispatchedRunEnd::Kind::failed)
            queue.markFailed(*todo);
        else if (end.kind == DispatchedRunEnd::Kind::cancelled)
            queue.cancel(*todo); // its task row or a watchdog stopped it: not done
        else
            queue.markCompleted(*todo);
    }
    if (current)
        m_state.cancelTask.reset();
    setIsRunning(hasActiveAgentWork());
    updateStatusLine();

    // A prompt queued behind a run that the user stopped stays in its slot, and the
    // next to-do waits: starting either now would begin new work right after the user
    // asked for all work to end.
    if (end.kind != DispatchedRunEnd::Kind::cancelled) {
        flushQueuedIfNeeded(context, projectRoot, mode, profile);
        maybeStartNextUserTask();
    }
}

QCoro::Task<AgentEngine::DispatchedRunEnd> AgentEngine::awaitDispatchedRun(
    QString prompt, std::optional<QString> projectRoot, AgentMode mode, ModelProfile profile,
    std::optional<QUuid> jobID, QList<ChatAttachment> attachments,
    std::optional<ChatAttachmentContext::InferredTask> inferred)
{
    using Kind = DispatchedRunEnd::Kind;
    DispatchedRunEnd end;
    try {
        QString answer = co_await runLoop(prompt, projectRoot, mode, profile, jobID, attachments, inferred);
        end = {Kind::answered, answer};
    } catch (const AwaitingObjectGone&) {
        end = {Kind::engineGone, QString()};
    } catch (const AgentRunCancelled&) {
        end = {Kind::cancelled, QString()};
    } catch (const StepFailedError& error) {
        end = {Kind::failed, error.description};
    } catch (const std::exception& error) {
        end = {Kind::failed, QString::fromUtf8(error.what())};
    } catch (...) {
        end = {Kind::failed, QStringLiteral("The agent run ended with an unknown error")};
    }
    co_return end;
}

QString AgentEngine::dispatchedWorkPrompt(const QString& context, const QString& projectRoot, const QString& prompt)
{
    if (context.isEmpty())
        return prompt;
    // A foreground run without a project names no folder rather than an empty one.
    const QString folder =
        projectRoot.isEmpty() ? QString() : QStringLiteral("\n\nProject folder: ") + projectRoot;
    return context + folder + QStringLiteral("\n\nUser task:\n") + prompt;
}
