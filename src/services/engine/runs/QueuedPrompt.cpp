// What waits for the next send: the one queued prompt, the files and folders staged in
// the composer, and the re-apply of an edited prompt after stopping everything.

#include "services/engine/runs/QueuedPrompt.h"

#include "services/engine/AgentEngine.h"

#include "platform/Clock.h"
#include "platform/Text.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <chrono>
#include <utility>

namespace {

// Gives the stopped work time to unwind before the edited request starts.
constexpr std::chrono::milliseconds kQueuedPromptReapplyDelay{300};

// The path an attachment is compared by: "." and ".." resolved, "~" expanded.
QString queuedAttachmentPath(const QUrl& url)
{
    return WorkspaceBoundaryGuard::normalizeWorkspacePath(url.toLocalFile());
}

} // namespace

QueuedPrompt::QueuedPrompt(AgentEngine& engine) : m_engine(engine) {}

void QueuedPrompt::deleteQueued()
{
    m_engine.chatPanel().keepQueuedPrompt(QString());
    m_engine.chatPanel().keepQueuedAttachments({});
    m_engine.chatPanel().editQueue(false);
    m_queuedOrigin = RequestOrigin::typed;
    StudioLog::info(QStringLiteral("Queued message deleted"));
}

RequestOrigin QueuedPrompt::takeQueuedOrigin()
{
    return std::exchange(m_queuedOrigin, RequestOrigin::typed);
}

bool QueuedPrompt::hasQueuedPrompt() const
{
    return !Text::isBlank(m_engine.live().queuedPrompt()) || !m_engine.live().queuedAttachments().isEmpty();
}

void QueuedPrompt::addAttachments(const QList<QUrl>& urls)
{
    QList<ChatAttachment> staged = m_engine.live().pendingAttachments();
    QSet<QString> stagedPaths;
    for (const ChatAttachment& attachment : std::as_const(staged))
        stagedPaths.insert(queuedAttachmentPath(attachment.url));

    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = queuedAttachmentPath(url);
        const QFileInfo info(path);
        if (path.isEmpty() || !info.exists() || stagedPaths.contains(path))
            continue;
        staged.append(ChatAttachment{QUuid::createUuid(), QUrl::fromLocalFile(path), info.isDir()});
        stagedPaths.insert(path);
    }
    if (staged.size() != m_engine.live().pendingAttachments().size())
        m_engine.chatPanel().stageAttachments(staged);
}

void QueuedPrompt::stopAndReapply(const QString& newPrompt, const QString& context,
                                 const std::optional<QString>& projectRoot, const std::optional<AgentMode>& mode,
                                 const std::optional<ModelProfile>& profile)
{
    // An edit applied again replaces one still waiting to be sent: the user's latest
    // words are the request.
    m_reapplyTimer.reset();
    m_engine.runs().stop();
    const QString prompt = Text::trimmed(newPrompt);
    if (prompt.isEmpty())
        return;
    m_engine.chatPanel().rememberUserPrompt(prompt);
    StudioLog::info(QStringLiteral("Stop + reapply new prompt"));

    const QPointer<AgentEngine> self(&m_engine);
    m_reapplyTimer = Clock::shared().singleShot(kQueuedPromptReapplyDelay, &m_engine, [self, prompt, context, projectRoot, mode,
                                                                            profile] {
        if (self)
            self->send(prompt, context, projectRoot, mode, profile, false);
    });
}

void QueuedPrompt::flushQueuedIfNeeded(const QString& context, const std::optional<QString>& projectRoot,
                                      AgentMode mode, const ModelProfile& profile)
{
    const QString text = Text::trimmed(m_engine.live().queuedPrompt());
    const QList<ChatAttachment> attachments = m_engine.live().queuedAttachments();
    if (text.isEmpty() && attachments.isEmpty())
        return;
    const RequestOrigin origin = m_queuedOrigin;
    m_engine.chatPanel().keepQueuedPrompt(QString());
    m_engine.chatPanel().keepQueuedAttachments({});
    m_queuedOrigin = RequestOrigin::typed;
    // send takes its attachments from the composer's list, as if the user had sent them.
    m_engine.chatPanel().stageAttachments(attachments);
    StudioLog::info(QStringLiteral("Auto-sending queued message after job finished"));
    m_engine.send(text, context, projectRoot, mode, profile, false, origin);
}

void QueuedPrompt::queuePrompt(const QString& prompt, const QList<ChatAttachment>& attachments, RequestOrigin origin)
{
    m_queuedOrigin = origin;
    m_engine.chatPanel().keepQueuedPrompt(prompt);
    m_engine.chatPanel().keepQueuedAttachments(attachments);
    m_engine.runStatusLine().show(QStringLiteral("1 queued — ↩ to send after current job"));
    StudioLog::info(QStringLiteral("Message queued"));
}
