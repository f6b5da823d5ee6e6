// Sync commands from the phone: the scratch folder's edits go to the server and the
// server's state comes back, and the phone reads how it went in the project's chat,
// written straight into the stored history without running the agent.
#include "services/cloud/ChatSessionServerSync.h"

#include "platform/Clock.h"
#include "platform/Text.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/chat/ChatSessionStore.h"
#include "services/cloud/CloudProjectSync.h"
#include "services/cloud/PullToTempWorkspace.h"
#include "services/foundation/SecretRedactor.h"
#include "services/foundation/StudioLog.h"


namespace {

constexpr qsizetype kMobileTitleLength = 48;

const QString& mobileUnresolvedNote()
{
    static const QString note =
        QStringLiteral("Could not resolve cloud project for sync. Open the project from Cloud Projects first.");
    return note;
}

StoredChatMessage mobileMessage(const QString& role, const QString& text)
{
    StoredChatMessage message;
    message.id = QUuid::createUuid();
    message.role = role;
    // What the phone sent, and what is answered about it, may carry a secret.
    message.text = SecretRedactor::redact(text);
    message.date = Clock::shared().now();
    return message;
}

// The project's newest session, else a new one under `title`, written at once.
ChatSessionRecord mobileTargetSession(const std::optional<QString>& projectRoot, const QString& title)
{
    ChatSessionStore& store = ChatSessionStore::shared();
    const QList<ChatSessionRecord> existing = store.sessions(projectRoot);
    if (!existing.isEmpty())
        return existing.first();
    return store.addEmptySession(projectRoot, SecretRedactor::redact(title));
}

// Appends `added` to the session's stored messages and saves them under the project.
void mobileAppend(const ChatSessionRecord& session, const std::optional<QString>& projectRoot,
                  const QList<StoredChatMessage>& added, const std::optional<QString>& title)
{
    ChatSessionStore& store = ChatSessionStore::shared();
    QList<StoredChatMessage> messages = ChatSessionFiles::readMessagesOrSetAside(session.id);
    messages.append(added);
    store.saveMessages(messages, session.id, projectRoot, title);
    store.loadIndex();
}

} // namespace

bool ChatSessionServerSync::isMobileSyncCommand(const QString& text)
{
    const QString lower = cleanedRemoteText(text).toLower();
    return lower.startsWith(QLatin1String("sync cloud project")) || lower.startsWith(QLatin1String("sync project"))
        || lower == QLatin1String("sync") || lower.contains(QLatin1String("push temp edits to server"))
        || lower.contains(QLatin1String("pull cloud project"));
}

QCoro::Task<void> ChatSessionServerSync::handleMobileSyncTask(QString text, std::optional<QString> projectRoot,
                                                              QString projectName, QString userText)
{
    const QString answer = QStringLiteral("**Syncing ") + projectName
        + QStringLiteral("** — pushing local temp edits to the server, then pulling the latest back.");
    appendMobileChatOnly(userText, projectRoot, answer);

    QString note = mobileUnresolvedNote();
    std::optional<QString> id;
    if (projectRoot) {
        id = PullToTempWorkspace::projectId(*projectRoot);
        if (!id)
            id = cloudProjectId(QJsonObject{{QStringLiteral("project_name"), projectName}}, text);
    }
    if (id) {
        CloudProjectSync& projects = CloudProjectSync::shared();
        // The project's own scratch folder: a root that is the scratch folder itself
        // holds every project, which must neither be pushed as this one nor replaced by
        // its files.
        const QString folder = PullToTempWorkspace::tempFolder(*id);
        co_await projects.flushPending();
        (void)co_await projects.pushFullSnapshot(*id, folder);
        const CloudSyncOutcome synced = co_await projects.syncProject(*id, true);
        note = synced.ok ? QStringLiteral("**Sync complete**\n\n") + synced.text
                               + QStringLiteral("\n\nYour Mac temp folder now matches the server — the server "
                                                "remains the source of truth.")
                         : QStringLiteral("Sync failed: ") + synced.text;
    }
    appendMobileAssistantNote(note, projectRoot);
    schedulePush();
}

void ChatSessionServerSync::appendMobileChatOnly(const QString& userLine, const std::optional<QString>& projectRoot,
                                                 const QString& reply)
{
    // Masked before the cut, so that no tail of a secret is left in the title.
    const QString title = Text::prefix(SecretRedactor::redact(userLine), kMobileTitleLength);
    const ChatSessionRecord session = mobileTargetSession(projectRoot, title);
    const std::optional<QString> retitle =
        session.title == QLatin1String("New chat") ? std::optional<QString>(title) : std::nullopt;
    mobileAppend(session, projectRoot,
                 {mobileMessage(QStringLiteral("user"), userLine), mobileMessage(QStringLiteral("assistant"), reply)},
                 retitle);
    StudioLog::info(QStringLiteral("Studio sync appended mobile chat without running agent"));
}

void ChatSessionServerSync::appendMobileAssistantNote(const QString& note, const std::optional<QString>& projectRoot)
{
    const ChatSessionRecord session = mobileTargetSession(projectRoot, QStringLiteral("Mobile"));
    mobileAppend(session, projectRoot, {mobileMessage(QStringLiteral("assistant"), note)}, std::nullopt);
}
