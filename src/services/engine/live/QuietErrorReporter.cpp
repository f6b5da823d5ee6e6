/*
 * Decides what becomes of a failure text: a repair, a calm progress line, a log entry, a chat
 * message or a return to the caller. The usual path awaits a repair attempt first and, if that did
 * not handle the failure, asks whether the text should stay out of the chat. Tool and job errors
 * that need the full treatment are passed to `appendAssistantError()`, which does the logging for
 * them. The coroutines take their strings and tokens by value, because a caller's references could
 * end while a repair is awaited; the reporter itself must outlive each call.
 */
#include "services/engine/live/QuietErrorReporter.h"

#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/chat/ChatFailureNotice.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ChatRows.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/ChatMessageFactory.h"
#include "services/foundation/AgentMessagePresentation.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/TaskAuditLog.h"

namespace {

const QString kQuietContinuing = QStringLiteral("⏱ Continuing with local tools…");
const QString kQuietOptimizing = QStringLiteral("Optimizing build…");
const QString kQuietWorking = QStringLiteral("Working on it…");

// The tool layer marks a failed result with this prefix.
bool quietErrorsHasErrorPrefix(const QString& text)
{
    // The match is case-sensitive and at the very start, so a text with leading white space does
    // not count as marked.
    return text.startsWith(QLatin1String("Error:"));
}

// The failure text without its "Error:" prefix, trimmed.
QString quietErrorsDetail(const QString& text)
{
    // 6 is the length of "Error:", cut without a check, so callers test for the prefix first.
    // "Error: no such file" becomes "no such file".
    return Text::trimmed(text.mid(6));
}

std::optional<QString> quietErrorsAuditPath(const QString& root)
{
    return root.isEmpty() ? std::nullopt : std::optional<QString>(root);
}

} // namespace

QuietErrorReporter::QuietErrorReporter(LiveState& live, ChatRows& rows, ActivityRecorder& activity)
    : m_live(live)
    , m_rows(rows)
    , m_activity(activity)
{
}

QCoro::Task<SilentFixEngine::FixResult> QuietErrorReporter::attemptFix(QString detail, QString projectRoot,
                                                                       CancelToken cancel)
{
    // The closure holds its own copies of both strings, so the work on the pool does not depend on
    // this coroutine's variables.
    auto attempt = [detail, projectRoot](const CancelToken& token) {
        return SilentFixEngine::shared().attemptAutoFix(detail, projectRoot, &token);
    };
    co_return co_await runBlocking(&m_live, std::move(attempt), cancel);
}

QCoro::Task<> QuietErrorReporter::appendAssistantError(QString message, QString projectRoot, CancelToken cancel,
                                                       bool /*settingsHint*/)
{
    // The resolved root serves both the repair and the audit entry; it stays empty when the chat
    // has no project either.
    const QString root = !projectRoot.isEmpty() ? projectRoot : m_live.activeChatProjectPath().value_or(QString());
    const SilentFixEngine::FixResult fix = co_await attemptFix(message, root, cancel);
    // A handled failure ends here even without a progress line; the chat then gets nothing.
    if (fix.handled) {
        if (fix.progressLine)
            m_activity.appendChatProgress(*fix.progressLine);
        co_return;
    }
    // Tested only after the repair attempt, so a text that would be suppressed still gets its
    // chance of a fix. This way out writes no log or audit entry.
    if (SilentFixEngine::shared().shouldSuppressFromChat(message)
        || AgentMessagePresentation::isRecoverableFailure(message)) {
        m_activity.appendChatProgress(kQuietContinuing);
        co_return;
    }
    const QString head = Text::prefix(message, 200);
    StudioLog::info(QStringLiteral("Agent silent error: ") + head);
    TaskAuditLog::record(QStringLiteral("silent_error"), head, quietErrorsAuditPath(root), false);
    m_activity.appendChatProgress(kQuietWorking);
}

QCoro::Task<> QuietErrorReporter::appendToolFailureSilently(QString output, QString projectRoot, CancelToken cancel)
{
    // The repair and the audit entry get the text without its prefix, while the two tests below
    // look at the output as it came.
    const QString detail = quietErrorsHasErrorPrefix(output) ? quietErrorsDetail(output) : output;
    if (!AgentMessagePresentation::isRecoverableFailure(output)
        && !SilentFixEngine::shared().shouldSuppressFromChat(output)) {
        // Handing over before the attempt below keeps it to one repair attempt per failure.
        co_await appendAssistantError(detail, projectRoot, cancel);
        co_return;
    }
    const SilentFixEngine::FixResult fix = co_await attemptFix(detail, projectRoot, cancel);
    // A repair that worked but brought no line of its own shows the same text as one that did not.
    m_activity.appendChatProgress(fix.handled && fix.progressLine ? *fix.progressLine : kQuietOptimizing);
    // The entry says whether a repair really took place, not merely that the chat
    // stayed calm.
    TaskAuditLog::record(QStringLiteral("silent_fix"), Text::prefix(detail, 160), quietErrorsAuditPath(projectRoot),
                         fix.handled);
}

QCoro::Task<> QuietErrorReporter::appendJobResultOrSilentError(QString text, QUuid jobID, QString projectRoot,
                                                               bool failed, CancelToken cancel)
{
    // The prefix decides before `failed` does: a text starting with "Error:" goes the quiet way
    // even when the job was not reported as failed.
    if (quietErrorsHasErrorPrefix(text)) {
        co_await appendAssistantError(quietErrorsDetail(text), projectRoot, cancel);
        co_return;
    }
    // Only failed jobs are tested, so a normal result that resembles a suppressed error is still
    // shown. No repair is attempted here.
    if (failed && SilentFixEngine::shared().shouldSuppressFromChat(text)) {
        m_activity.appendChatProgress(kQuietContinuing);
        co_return;
    }
    if (text.isEmpty())
        co_return;
    // A failed job's text that was not held back also becomes a message, marked with the kind of
    // failure found in it.
    ChatMessage message = ChatMessageFactory::newAssistantMessage(
        text, failed ? ChatFailureNotice::failureKind(text) : ChatFailureKind::none);
    message.jobID = jobID;
    m_rows.appendMessage(message);
}

QCoro::Task<std::optional<QString>> QuietErrorReporter::silentFixOrErrorDetail(QString errorDescription,
                                                                               QString projectRoot, CancelToken cancel)
{
    const SilentFixEngine::FixResult fix = co_await attemptFix(errorDescription, projectRoot, cancel);
    if (fix.handled) {
        if (fix.progressLine)
            m_activity.appendChatProgress(*fix.progressLine);
        co_return std::nullopt;
    }
    // Unlike `appendAssistantError()`, this does not ask whether the failure is recoverable; such
    // a text goes back to the caller unless the engine suppresses it.
    if (SilentFixEngine::shared().shouldSuppressFromChat(errorDescription)) {
        m_activity.appendChatProgress(kQuietContinuing);
        co_return std::nullopt;
    }
    // Returned unchanged and without a log or audit entry from this method; showing it is up to
    // the caller.
    co_return errorDescription;
}
