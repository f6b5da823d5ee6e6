#include "services/engine/live/QuietErrorReporter.h"

#include "platform/Text.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/sessions/ChatMessageFactory.h"
#include "services/foundation/AgentMessagePresentation.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/TaskAuditLog.h"
#include "services/projects/SilentFixEngine.h"

namespace {

const QString kQuietContinuing = QStringLiteral("⏱ Continuing with local tools…");
const QString kQuietOptimizing = QStringLiteral("Optimizing build…");
const QString kQuietWorking = QStringLiteral("Working on it…");

// The tool layer marks a failed result with this prefix.
bool quietErrorsHasErrorPrefix(const QString& text)
{
    return text.startsWith(QLatin1String("Error:"));
}

// The failure text without its "Error:" prefix, trimmed.
QString quietErrorsDetail(const QString& text)
{
    return Text::trimmed(text.mid(6));
}

std::optional<QString> quietErrorsAuditPath(const QString& root)
{
    return root.isEmpty() ? std::nullopt : std::optional<QString>(root);
}

} // namespace

QuietErrorReporter::QuietErrorReporter(LiveState& live, ActivityRecorder& activity)
    : m_live(live)
    , m_activity(activity)
{
}

void QuietErrorReporter::appendAssistantError(const QString& message, const QString& projectRoot, bool /*settingsHint*/)
{
    const QString root = !projectRoot.isEmpty() ? projectRoot : m_live.activeChatProjectPath().value_or(QString());
    const SilentFixEngine::FixResult fix = SilentFixEngine::shared().attemptAutoFix(message, root);
    if (fix.handled) {
        if (fix.message)
            m_activity.appendChatProgress(*fix.message);
        return;
    }
    if (SilentFixEngine::shared().shouldSuppressFromChat(message)
        || AgentMessagePresentation::isRecoverableFailure(message)) {
        m_activity.appendChatProgress(kQuietContinuing);
        return;
    }
    const QString head = Text::prefix(message, 200);
    StudioLog::info(QStringLiteral("Agent silent error: ") + head);
    TaskAuditLog::record(QStringLiteral("silent_error"), head, quietErrorsAuditPath(root), false);
    m_activity.appendChatProgress(kQuietWorking);
}

void QuietErrorReporter::appendToolFailureSilently(const QString& output, const QString& projectRoot)
{
    const QString detail = quietErrorsHasErrorPrefix(output) ? quietErrorsDetail(output) : output;
    if (!AgentMessagePresentation::isRecoverableFailure(output)
        && !SilentFixEngine::shared().shouldSuppressFromChat(output)) {
        appendAssistantError(detail, projectRoot);
        return;
    }
    const SilentFixEngine::FixResult fix = SilentFixEngine::shared().attemptAutoFix(detail, projectRoot);
    m_activity.appendChatProgress(fix.handled && fix.message ? *fix.message : kQuietOptimizing);
    // The entry says whether a repair really took place, not merely that the chat
    // stayed calm.
    TaskAuditLog::record(QStringLiteral("silent_fix"), Text::prefix(detail, 160), quietErrorsAuditPath(projectRoot),
                         fix.handled);
}

void QuietErrorReporter::appendJobResultOrSilentError(const QString& text, const QUuid& jobID, const QString& projectRoot,
                                               bool failed)
{
    if (quietErrorsHasErrorPrefix(text)) {
        appendAssistantError(quietErrorsDetail(text), projectRoot);
        return;
    }
    if (failed && SilentFixEngine::shared().shouldSuppressFromChat(text)) {
        m_activity.appendChatProgress(kQuietContinuing);
        return;
    }
    if (text.isEmpty())
        return;
    ChatMessage message = ChatMessageFactory::newChatMessage(ChatMessageRole::assistant, text);
    message.jobID = jobID;
    m_live.appendMessage(message);
}

std::optional<QString> QuietErrorReporter::silentFixOrErrorDetail(const QString& errorDescription, const QString& projectRoot)
{
    const SilentFixEngine::FixResult fix = SilentFixEngine::shared().attemptAutoFix(errorDescription, projectRoot);
    if (fix.handled) {
        if (fix.message)
            m_activity.appendChatProgress(*fix.message);
        return std::nullopt;
    }
    if (SilentFixEngine::shared().shouldSuppressFromChat(errorDescription)) {
        m_activity.appendChatProgress(kQuietContinuing);
        return std::nullopt;
    }
    return errorDescription;
}
