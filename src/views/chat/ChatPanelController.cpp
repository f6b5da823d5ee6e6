/*
 * Routes what the composer holds into the agent engine. The controller keeps only the text, the
 * edited message's ID and the failure watch; transcript, queue and pending attachments live in the
 * engine. submit() tries its cases in a fixed order, and the first that applies ends the call. The
 * pending attachments serve as the composer's slot, which each operation fills, hands on or
 * clears. Edits and re-runs shorten the transcript before they send.
 */
#include "views/chat/ChatPanelController.h"

#include "platform/Text.h"
#include "services/chat/ChatAttachmentContext.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/TaskQueueIntentParser.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/routing/ModelRegistry.h"
#include "services/workspace/WorkspaceStore.h"
#include "views/chat/ChatEngineGateway.h"

#include <QFileInfo>
#include <QMetaObject>
#include <algorithm>

// The engine is owned, but workspace, registry and preferences are kept as references and must
// outlive the controller.
ChatPanelController::ChatPanelController(std::unique_ptr<ChatEngineGateway> engine, WorkspaceStore& workspace,
                                         ModelRegistry& registry, StudioPreferences& preferences, QObject* parent)
    : QObject(parent)
    , m_engine(std::move(engine))
    , m_workspace(workspace)
    , m_registry(registry)
    , m_preferences(preferences)
{
}

// Defined here because the header only forward-declares the gateway, and unique_ptr needs the
// complete type to delete it.
ChatPanelController::~ChatPanelController() = default;

void ChatPanelController::setInput(const QString& input)
{
    // Ends the round trip with a bound text field: the field's echo of the same text emits
    // nothing.
    if (input == m_input)
        return;
    m_input = input;
    Q_EMIT inputChanged(m_input);
}

void ChatPanelController::setEditingMessageID(const std::optional<QUuid>& id)
{
    if (id == m_editingMessageID)
        return;
    m_editingMessageID = id;
    Q_EMIT editingMessageIDChanged();
}

bool ChatPanelController::canSend() const
{
    // Blanks alone do not count, but one attachment without text does. submit() can still act when
    // this is false, by flushing a queued prompt.
    return !Text::isBlank(m_input) || !m_engine->pendingAttachments().isEmpty();
}

std::optional<QString> ChatPanelController::projectFolder() const
{
    std::optional<QString> workspaceFolder;
    if (const std::optional<QUrl> root = m_workspace.rootURL())
        workspaceFolder = root->toLocalFile();
    if (const std::optional<QString> chatRoot = m_engine->chatProjectRoot(workspaceFolder))
        return *chatRoot;
    if (workspaceFolder)
        return *workspaceFolder;
    // Without a source checkout the source lookup still names a folder, one that is not
    // there: a Home chat sent with it was locked to that folder and a stand-in app was
    // scaffolded into it. Such a request stays in Home.
    const QString source = ProjectDiscovery::virovedAruzazRoot();
    if (DuziveInstallLayout::isValidStudioSource(source))
        return source;
    return std::nullopt;
}

void ChatPanelController::absorbPathsFromInput()
{
    const ChatAttachmentContext::ExtractedPaths extracted = ChatAttachmentContext::extractPaths(m_input);
    // Without paths the text stays exactly as typed; the extractor's version is not written back.
    if (extracted.urls.isEmpty())
        return;
    setInput(extracted.cleanText);
    m_engine->addAttachments(extracted.urls);
}

void ChatPanelController::ingestDroppedURLs(const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return;
    m_engine->addAttachments(urls);
    setInput(ChatAttachmentContext::extractPaths(m_input).cleanText);
    for (const QUrl& url : urls) {
        const QString path = url.toLocalFile();
        // Plain files and URLs without a local path are only attached.
        if (!path.isEmpty() && QFileInfo(path).isDir())
            m_workspace.openProjectFolder(path, true, false);
    }
}

void ChatPanelController::loadQueuedForEdit()
{
    m_engine->setIsEditingQueue(true);
    // submit() tests for an edited message before it tests for the queue edit, so an ID left here
    // would turn the queued text into a resend.
    setEditingMessageID(std::nullopt);
    setInput(m_engine->queuedPrompt());
    m_engine->setPendingAttachments(m_engine->queuedAttachments());
}

void ChatPanelController::submit()
{
    // Comes before the emptiness test: a composer holding just a folder's path becomes blank text
    // plus one attachment, and still counts as a request.
    absorbPathsFromInput();
    QString text = Text::trimmed(m_input);

    if (text.isEmpty() && m_engine->pendingAttachments().isEmpty()) {
        if (m_engine->hasQueuedPrompt())
            sendQueued();
        return;
    }

    const TaskQueueIntent intent = TaskQueueIntentParser::parse(text);
    // A handled command clears the text and nothing else, so a message edit or queue edit in
    // progress stays open.
    if (m_engine->handleTaskQueueVoiceIntent(intent)) {
        setInput(QString());
        return;
    }
    if (intent.kind == TaskQueueIntent::Kind::submit)
        text = intent.text;

    if (m_editingMessageID) {
        resendEditedMessage(text);
        return;
    }

    if (m_engine->isEditingQueue()) {
        m_engine->setQueuedPrompt(text);
        // Copied into the queue before the slot is cleared, or the attachments would be lost.
        // Saving sends nothing.
        m_engine->setQueuedAttachments(m_engine->pendingAttachments());
        m_engine->setPendingAttachments({});
        m_engine->setIsEditingQueue(false);
        setInput(QString());
        return;
    }

    // A new prompt carries the small context; the engine picks its mode and profile.
    const std::optional<QString> folder = projectFolder();
    const QString context = m_workspace.projectContextForAgent(AgentMode::fast, folder);
    const QList<ChatAttachment> attachments = m_engine->pendingAttachments();

    if (m_engine->isRunning()) {
        if (m_preferences.queueMode() == QueueSendMode::multitask) {
            setInput(QString());
            // The slot is not cleared on this path, because the engine takes the attachments from
            // it; queuePrompt() below receives its own list, so there the slot is emptied here.
            m_engine->send(text, context, folder, std::nullopt, std::nullopt, /*queueJob=*/true);
            return;
        }
        m_engine->queuePrompt(text, attachments);
        m_engine->setPendingAttachments({});
        setInput(QString());
        return;
    }

    // Path lines that a run-now request carried are not attached here: only the words go.
    const QString clean = ChatAttachmentContext::extractPaths(text).cleanText;
    setInput(QString());
    m_engine->send(clean, context, folder, std::nullopt, std::nullopt, /*queueJob=*/false);
}

void ChatPanelController::submitSoon()
{
    // Each call posts its own submit(), so two calls submit twice. A controller destroyed first
    // runs none.
    QMetaObject::invokeMethod(this, &ChatPanelController::submit, Qt::QueuedConnection);
}

void ChatPanelController::sendQueued()
{
    const QString text = Text::trimmed(m_engine->queuedPrompt());
    const QList<ChatAttachment> attachments = m_engine->queuedAttachments();
    if (text.isEmpty() && attachments.isEmpty())
        return;

    // Emptied before the send, with text and attachments already copied, so a repeated call finds
    // a blank queue and returns.
    m_engine->setQueuedPrompt(QString());
    m_engine->setQueuedAttachments({});
    m_engine->setIsEditingQueue(false);
    // The queued attachments travel through the composer's slot, which the engine takes.
    m_engine->setPendingAttachments(attachments);

    const std::optional<QString> folder = projectFolder();
    // Built for the registry's current mode, whereas submit() asks for the fast one.
    const QString context = m_workspace.projectContextForAgent(m_registry.agentMode(), folder);
    // Always a background job, busy or not, so the queued prompt never takes over the
    // foreground run.
    m_engine->sendQueued(text, context, folder);
}

void ChatPanelController::startEditingMessage(const ChatMessage& message)
{
    // The two kinds of edit exclude each other; loadQueuedForEdit() does the reverse.
    m_engine->setIsEditingQueue(false);
    setEditingMessageID(message.id);
    setInput(message.text);
    m_engine->setPendingAttachments(message.attachments);
}

void ChatPanelController::cancelEditingMessage()
{
    // The transcript needs no repair, since it is cut only when the edit is sent.
    setEditingMessageID(std::nullopt);
    setInput(QString());
    m_engine->setPendingAttachments({});
}

void ChatPanelController::editAndReapply(const ChatMessage& message)
{
    // The ID set here makes the later submit() take the resend path. The message's text is treated
    // as if typed, so its path lines are absorbed too.
    startEditingMessage(message);
    submitSoon();
}

std::optional<qsizetype> ChatPanelController::userMessagePosition(const QList<ChatMessage>& messages,
                                                                  const QUuid& id) const
{
    for (qsizetype i = 0; i < messages.size(); ++i) {
        // The first message with the ID settles the search, whatever its role.
        if (messages.at(i).id == id) {
            if (messages.at(i).role != ChatMessageRole::user)
                return std::nullopt;
            return i;
        }
    }
    return std::nullopt;
}

void ChatPanelController::cutTranscriptBefore(qsizetype position)
{
    const QList<ChatMessage> messages = m_engine->messages();
    // Keeps what precedes the position and drops the message itself: of 6 messages, position 2
    // leaves the first two. The minimum matters because first() must not be asked for more than
    // the list holds, and the transcript may have shrunk since the position was found.
    m_engine->setMessages(messages.first(std::min(position, messages.size())));
}

void ChatPanelController::resendEditedMessage(const QString& text)
{
    // Copied before the reset below empties the optional. The caller must have checked that an ID
    // is set.
    const QUuid editedID = *m_editingMessageID;
    const QList<ChatAttachment> attachments = m_engine->pendingAttachments();
    // Out of edit mode from here on, whether or not anything is sent.
    setInput(QString());
    setEditingMessageID(std::nullopt);

    const std::optional<QString> folder = projectFolder();
    const AgentMode mode = m_registry.agentMode();
    const QString context = m_workspace.projectContextForAgent(mode, folder);

    // Looked up only now, since the transcript may have changed during the edit. If the message is
    // gone, nothing is cut or sent, and the composer is already empty.
    const std::optional<qsizetype> position = userMessagePosition(m_engine->messages(), editedID);
    if (!position)
        return;
    const QString prompt = Text::trimmed(text);
    if (prompt.isEmpty() && attachments.isEmpty())
        return;

    cutTranscriptBefore(*position);
    m_engine->setLastUserPrompt(prompt);
    m_engine->setPendingAttachments(attachments);

    // Background tasks count as busy here, while submit() asks only about the running state.
    const bool busy = m_engine->isRunning() || m_engine->runningTaskCount() >= 1;
    bool queueJob = false;
    // Busy in multitask mode, the resend runs as a job beside the others; busy in another mode,
    // the current work is stopped first; idle, it is sent directly in either mode.
    if (m_preferences.queueMode() == QueueSendMode::multitask && busy) {
        StudioLog::append(QStringLiteral("INFO"), QStringLiteral("Edit message — multitask resend"));
        queueJob = true;
    } else {
        if (busy) {
            m_engine->stop();
            // Stopping may have written to the chat: cut again.
            cutTranscriptBefore(*position);
        }
        StudioLog::append(QStringLiteral("INFO"), QStringLiteral("Edit message — resend from truncation"));
    }
    m_engine->send(prompt, context, folder, mode, m_registry.activeProfile(), queueJob);
}

void ChatPanelController::reapplyUserMessage(const QUuid& id)
{
    const std::optional<QString> folder = projectFolder();
    const AgentMode mode = m_registry.agentMode();
    const QString context = m_workspace.projectContextForAgent(mode, folder);

    // Typed text wins: the message ID is then not looked at and nothing is cut here.
    if (!Text::isBlank(m_input)) {
        // The engine trims the typed text itself; it goes as typed.
        m_engine->stopAndReapply(m_input, context, folder, mode, m_registry.activeProfile());
        setInput(QString());
        return;
    }

    const std::optional<qsizetype> position = userMessagePosition(m_engine->messages(), id);
    if (!position)
        return;
    // Copied first, because the cut below removes this message from the transcript.
    const QString text = m_engine->messages().at(*position).text;
    // Stopping comes before the cut, so anything it writes to the chat is removed as well.
    m_engine->stop();
    cutTranscriptBefore(*position);
    m_engine->setLastUserPrompt(text);
    StudioLog::append(QStringLiteral("INFO"), QStringLiteral("Reapply chat from message"));
    m_engine->send(text, context, folder, mode, m_registry.activeProfile(), /*queueJob=*/false);
}

void ChatPanelController::removePendingAttachment(const QUuid& id)
{
    QList<ChatAttachment> attachments = m_engine->pendingAttachments();
    // Works on a copy and writes it back only if something was removed; an unknown ID leaves the
    // engine untouched.
    if (attachments.removeIf([&id](const ChatAttachment& attachment) { return attachment.id == id; }) > 0)
        m_engine->setPendingAttachments(attachments);
}

void ChatPanelController::watchForFailures()
{
    // Stays empty when there is neither a chat project nor an open folder; unlike projectFolder(),
    // this does not fall back to the program's source.
    QString folder;
    if (const std::optional<QString> chatProject = m_engine->activeChatProjectPath())
        folder = *chatProject;
    else if (const std::optional<QUrl> root = m_workspace.rootURL())
        folder = root->toLocalFile();
    m_failureWatch.observe(m_engine->messages(), m_engine->statusLine(), m_engine->statusKind(), folder);
}

void ChatPanelController::watchForFailuresSoon()
{
    // Fifty calls in one burst lead to a single check, which reads the state as it is when it
    // runs.
    if (m_failureWatchScheduled)
        return;
    m_failureWatchScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the check, so that a change reported during it schedules another one
            // instead of being swallowed.
            m_failureWatchScheduled = false;
            watchForFailures();
        },
        Qt::QueuedConnection);
}

void ChatPanelController::setFailureFixer(ChatFailureWatch::Fixer fixer)
{
    // Replaces the whole watch, so nothing the old one had recorded carries over.
    m_failureWatch = ChatFailureWatch(std::move(fixer));
}
