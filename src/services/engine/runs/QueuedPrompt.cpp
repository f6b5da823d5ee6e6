// What waits for the next send: the one queued prompt, the files and folders staged in
// the composer, and the re-apply of an edited prompt after stopping everything.

#include "services/engine/runs/QueuedPrompt.h"

#include "platform/Clock.h"
#include "platform/Text.h"
#include "services/engine/live/ChatPanelActions.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/RunStatusLine.h"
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

// The live state is held const and only read here. What this class changes in the queue or the
// staged list goes through the composer, so both views of the slot stay in step. The two callbacks
// are moved in and kept for later calls.
QueuedPrompt::QueuedPrompt(const LiveState& live, ChatPanelActions& composer, RunStatusLine& statusLine, QObject& owner,
                           std::function<void()> stopAll, Send send)
    : m_live(live)
    , m_composer(composer)
    , m_statusLine(statusLine)
    , m_owner(owner)
    , m_stopAll(std::move(stopAll))
    , m_send(std::move(send))
{
}

void QueuedPrompt::deleteQueued()
{
    m_composer.keepQueuedPrompt(QString());
    m_composer.keepQueuedAttachments({});
    m_composer.editQueue(false);
    // The origin lives here, apart from the text and attachments, so it has to be reset with them
    // or it would outlast the prompt it belonged to.
    m_queuedOrigin = RequestOrigin::typed;
    StudioLog::info(QStringLiteral("Queued message deleted"));
}

RequestOrigin QueuedPrompt::takeQueuedOrigin()
{
    // Reads and resets in one step, so a second call without a new queued prompt returns typed.
    return std::exchange(m_queuedOrigin, RequestOrigin::typed);
}

bool QueuedPrompt::hasQueuedPrompt() const
{
    return !Text::isBlank(m_live.queuedPrompt()) || !m_live.queuedAttachments().isEmpty();
}

void QueuedPrompt::addAttachments(const QList<QUrl>& urls)
{
    QList<ChatAttachment> staged = m_live.pendingAttachments();
    QSet<QString> stagedPaths;
    // Items already staged go through the same normalisation as new ones, otherwise two spellings
    // of one path would not match.
    for (const ChatAttachment& attachment : std::as_const(staged))
        stagedPaths.insert(queuedAttachmentPath(attachment.url));

    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = queuedAttachmentPath(url);
        const QFileInfo info(path);
        if (path.isEmpty() || !info.exists() || stagedPaths.contains(path))
            continue;
        // The stored URL is rebuilt from the normalised path, not taken from the caller's
        // spelling.
        staged.append(ChatAttachment{QUuid::createUuid(), QUrl::fromLocalFile(path), info.isDir()});
        // Recording the path at once also catches repeats within the same call: given /a/x and
        // /a/./x, the second resolves to /a/x and is skipped.
        stagedPaths.insert(path);
    }
    // The copy only ever grows, so an equal size means nothing was added and the composer is left
    // alone.
    if (staged.size() != m_live.pendingAttachments().size())
        m_composer.stageAttachments(staged);
}

void QueuedPrompt::stopAndReapply(const QString& newPrompt, const QString& context,
                                 const std::optional<QString>& projectRoot, const std::optional<AgentMode>& mode,
                                 const std::optional<ModelProfile>& profile)
{
    // An edit applied again replaces one still waiting to be sent: the user's latest
    // words are the request.
    m_reapplyTimer.reset();
    // Stopping comes before the blank check, which is why a blank edit still stops everything.
    m_stopAll();
    const QString prompt = Text::trimmed(newPrompt);
    if (prompt.isEmpty())
        return;
    m_composer.rememberUserPrompt(prompt);
    StudioLog::info(QStringLiteral("Stop + reapply new prompt"));

    // Becomes null when the owner is destroyed, which the callback checks before it sends.
    const QPointer<QObject> self(&m_owner);
    // The callback holds copies of send and all the arguments, because the caller's references may
    // be gone when it fires. Keeping the returned handle keeps the send pending.
    m_reapplyTimer = Clock::shared().singleShot(kQueuedPromptReapplyDelay, &m_owner,
                                                [self, send = m_send, prompt, context, projectRoot, mode, profile] {
                                                    if (self)
                                                        send(prompt, context, projectRoot, mode, profile,
                                                             RequestOrigin::typed);
                                                });
}

void QueuedPrompt::flushQueuedIfNeeded(const QString& context, const std::optional<QString>& projectRoot,
                                      AgentMode mode, const ModelProfile& profile)
{
    const QString text = Text::trimmed(m_live.queuedPrompt());
    const QList<ChatAttachment> attachments = m_live.queuedAttachments();
    if (text.isEmpty() && attachments.isEmpty())
        return;
    // Text, attachments and origin are copied out before the slot is emptied. Emptying it before
    // the send matters too: a prompt queued again during the send would otherwise be wiped
    // afterwards.
    const RequestOrigin origin = m_queuedOrigin;
    m_composer.keepQueuedPrompt(QString());
    m_composer.keepQueuedAttachments({});
    m_queuedOrigin = RequestOrigin::typed;
    // send takes its attachments from the composer's list, as if the user had sent them.
    m_composer.stageAttachments(attachments);
    StudioLog::info(QStringLiteral("Auto-sending queued message after job finished"));
    m_send(text, context, projectRoot, mode, profile, origin);
}

void QueuedPrompt::queuePrompt(const QString& prompt, const QList<ChatAttachment>& attachments, RequestOrigin origin)
{
    // The prompt is stored as given; trimming and the check for an empty one happen in
    // flushQueuedIfNeeded.
    m_queuedOrigin = origin;
    m_composer.keepQueuedPrompt(prompt);
    m_composer.keepQueuedAttachments(attachments);
    m_statusLine.post(StatusSource::queue, QStringLiteral("1 queued — ↩ to send after current job"), StatusKind::waiting);
    StudioLog::info(QStringLiteral("Message queued"));
}
