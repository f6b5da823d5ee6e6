// The hand-off between the live chat and the stored chat history: saving, opening,
// switching, rotating and deleting sessions, and the launch restore.

#include "services/engine/AgentEngine.h"

#include "models/RecordJson.h"
#include "platform/Clock.h"
#include "platform/JsonFile.h"
#include "services/chat/ChatSessionCodec.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/chat/ChatSessionStore.h"
#include "services/cloud/WorkspaceSyncClient.h"
#include "services/engine/sessions/ChatMessageFactory.h"
#include "services/foundation/AgentMessagePresentation.h"
#include "services/foundation/StudioLog.h"
#include "services/jobs/MissionManifestStore.h"
#include "services/jobs/MissionScheduler.h"

#include <QFileInfo>
#include <QPointer>

namespace {

const QString kSessionsHomeKey = QStringLiteral("__home__");
const QString kSessionsNewChatTitle = QStringLiteral("New chat");
const QString kSessionsNewChatStatus = QStringLiteral("New chat — press ↩ to send");
constexpr qsizetype kSessionsRotateAt = 80;

std::optional<ChatSessionRecord> sessionsRecord(const ChatSessionStore& store, const QUuid& id)
{
    for (const ChatSessionRecord& record : store.index()) {
        if (record.id == id)
            return record;
    }
    return std::nullopt;
}

std::optional<QString> sessionsProjectOf(const ChatSessionRecord& record,
                                         const std::optional<QString>& otherwise)
{
    return record.projectPath.isEmpty() ? otherwise : std::optional<QString>(record.projectPath);
}

// The stored messages of a session. A missing file is an empty chat. A file that is
// there but does not decode is moved aside first: the chat then shows as empty, and a
// later save or discard of that session must not destroy what the file still holds.
QList<StoredChatMessage> sessionsReadMessages(const QUuid& id)
{
    const QString path = ChatSessionFiles::messageFilePath(id);
    if (!QFileInfo::exists(path))
        return {};
    if (auto messages = ChatSessionFiles::readMessages(id))
        return *messages;
    const QString aside = JsonFile::setAside(path);
    if (aside.isEmpty())
        StudioLog::error(QStringLiteral("Chat session file could not be read nor moved aside: %1").arg(path));
    else
        StudioLog::warn(QStringLiteral("Chat session file could not be read; kept as %1")
                            .arg(QFileInfo(aside).fileName()));
    return {};
}

QList<ChatMessage> sessionsRestore(const QUuid& id)
{
    return ChatSessionCodec::restore(sessionsReadMessages(id));
}


} // namespace

ChatSessionStore& AgentEngine::sessionStore() const
{
    return m_state.sessionStore ? *m_state.sessionStore : ChatSessionStore::shared();
}

void AgentEngine::setSessionStore(ChatSessionStore* store)
{
    m_state.sessionStore = store;
}

QUuid AgentEngine::openNewEmptySession(const std::optional<QString>& projectPath)
{
    ChatSessionStore& store = sessionStore();
    const QDateTime now = Clock::shared().now();
    const ChatSessionRecord record{QUuid::createUuid(), ChatSessionStore::normalizedProject(projectPath),
                                   kSessionsNewChatTitle, now, now};
    QList<ChatSessionRecord> index = store.index();
    index.prepend(record);
    store.setIndex(index);
    store.saveIndex();
    store.saveMessages({}, record.id);
    store.markActive(record.id, projectPath);
    setCurrentSessionID(record.id);
    return record.id;
}

void AgentEngine::persistCurrentSession(const std::optional<QString>& projectPath)
{
    if (!m_state.currentSessionID)
        return;
    const QUuid id = *m_state.currentSessionID;
    ChatSessionStore& store = sessionStore();

    const QList<StoredChatMessage> stored = ChatSessionCodec::store(m_state.messages);
    const std::optional<ChatSessionRecord> before = sessionsRecord(store, id);
    const QString title = ChatSessionCodec::title(m_state.messages, before ? before->title : kSessionsNewChatTitle);
    store.saveMessages(stored, id, projectPath, title);

    // The client files an empty root under the cloud's home key.
    QString root;
    if (projectPath) {
        root = *projectPath;
    } else if (m_state.activeChatProjectPath) {
        root = *m_state.activeChatProjectPath;
    } else if (const auto after = sessionsRecord(store, id); after && !after->projectPath.isEmpty()) {
        root = after->projectPath;
    }

    // Disk first, then the per-machine copy, then the cloud chat sync; neither push is
    // awaited and neither reports back.
    std::optional<MissionManifest> manifest;
    if (const MissionScheduler* scheduler = m_missions.manifestScheduler())
        manifest = scheduler->manifest();
    WorkspaceSyncClient::shared().pushSession(id, root, stored, manifest, m_state.jobs);
    if (m_hostServices)
        m_hostServices->schedulePush();
}

void AgentEngine::startNewChat(const std::optional<QString>& projectPath)
{
    discardEmptyCurrentSessionIfNeeded();
    persistCurrentSession(m_state.lastSessionProjectPath ? m_state.lastSessionProjectPath : projectPath);
    clearChat();
    const QUuid id = openNewEmptySession(projectPath);
    syncActiveProjectPath(projectPath);
    setStatusLine(kSessionsNewChatStatus);
    if (m_workspaceActions)
        m_workspaceActions->showRepositories();
    StudioLog::info(QStringLiteral("New chat session ") + RecordJson::uuidText(id));
}

void AgentEngine::resumeChatForProject(const std::optional<QString>& projectPath)
{
    ChatSessionStore& store = sessionStore();
    persistCurrentSession(m_state.lastSessionProjectPath);

    const QString key = ChatSessionStore::normalizedProject(projectPath);
    if (m_state.currentSessionID) {
        const auto open = sessionsRecord(store, *m_state.currentSessionID);
        if (open && open->projectPath == key) {
            syncActiveProjectPath(projectPath);
            return;
        }
    }

    stop();
    setThoughtLog({});
    setThinkingLines({});
    setActivities({});
    syncActiveProjectPath(projectPath);

    if (const auto best = store.bestSessionToRestore(projectPath);
        best && ChatSessionFiles::hasMessages(best->id)) {
        setCurrentSessionID(best->id);
        setMessages(sessionsRestore(best->id));
        purgeRecoverableErrorsFromHistory();
        clearStaleAgentWorkIfCasualSession();
        setStatusLine(sessionResumeStatus(*best));
        restoreMissionState(projectPath);
        return;
    }

    if (const auto latest = store.globalLatestSessionWithMessages();
        latest && ChatSessionStore::normalizedProject(latest->projectPath) == key) {
        setCurrentSessionID(latest->id);
        setMessages(sessionsRestore(latest->id));
        const std::optional<QString> project = sessionsProjectOf(*latest, projectPath);
        syncActiveProjectPath(project);
        clearStaleAgentWorkIfCasualSession();
        setStatusLine(sessionResumeStatus(*latest));
        restoreMissionState(project);
        return;
    }

    openNewEmptySession(projectPath);
    setMessages({});
    setStatusLine(kSessionsNewChatStatus);
}

void AgentEngine::loadChatSession(const QUuid& sessionID, const std::optional<QString>& projectPath)
{
    ChatSessionStore& store = sessionStore();
    if (m_state.currentSessionID != sessionID)
        discardEmptyCurrentSessionIfNeeded();
    persistCurrentSession(m_state.lastSessionProjectPath ? m_state.lastSessionProjectPath : projectPath);
    stop();

    const std::optional<ChatSessionRecord> record = sessionsRecord(store, sessionID);
    if (!record)
        return;
    setCurrentSessionID(sessionID);
    const std::optional<QString> project = sessionsProjectOf(*record, projectPath);
    syncActiveProjectPath(project);
    setMessages(sessionsRestore(sessionID));
    purgeRecoverableErrorsFromHistory();
    setThoughtLog({});
    setThinkingLines({});
    setActivities({});
    clearStaleAgentWorkIfCasualSession();
    setStatusLine(sessionResumeStatus(*record));
    store.markActive(sessionID, project);
    restoreMissionState(project);
    StudioLog::info(QStringLiteral("Loaded chat session ") + RecordJson::uuidText(sessionID));

    applyServerCopy(sessionID, project.value_or(QString())); // runs on by itself
}

QCoro::Task<void> AgentEngine::applyServerCopy(QUuid sessionID, QString projectKey)
{
    // An empty key is the home chat; the client asks for it under the cloud's home key.
    // The copy may only replace the chat it was fetched for, and only as it was loaded:
    // a copy that arrives after the user opened another chat, or after the chat moved
    // on, is dropped instead of overwriting newer messages.
    const QList<ChatMessage> loaded = m_state.messages;
    QPointer<AgentEngine> self(this);
    const std::optional<WorkspaceSyncClient::FetchedSession> fetched =
        co_await WorkspaceSyncClient::shared().fetchSession(sessionID, projectKey);
    if (!self || !fetched)
        co_return;
    if (self->m_state.currentSessionID != sessionID || self->m_state.messages != loaded) {
        StudioLog::info(QStringLiteral("Dropped late server workspace sync for ") + RecordJson::uuidText(sessionID));
        co_return;
    }
    self->setMessages(ChatSessionCodec::restore(fetched->messages));
    self->purgeRecoverableErrorsFromHistory();
    if (fetched->manifest && !projectKey.isEmpty()) {
        MissionManifestStore::save(projectKey, *fetched->manifest);
        self->restoreMissionState(projectKey);
    }
    StudioLog::info(QStringLiteral("Merged server workspace sync for ") + RecordJson::uuidText(sessionID));
}

void AgentEngine::deleteChatSession(const QUuid& sessionID)
{
    ChatSessionStore& store = sessionStore();
    const std::optional<ChatSessionRecord> record = sessionsRecord(store, sessionID);
    if (!record)
        return;
    const std::optional<QString> project = sessionsProjectOf(*record, std::nullopt);
    const QString logLine = QStringLiteral("Deleted chat session ") + RecordJson::uuidText(sessionID);

    if (m_state.currentSessionID != sessionID) {
        store.deleteSession(sessionID);
        store.loadIndex();
        StudioLog::info(logLine);
        return;
    }

    stop();
    clearChat();
    setCurrentSessionID(std::nullopt);
    store.deleteSession(sessionID);
    store.loadIndex();

    const QList<ChatSessionRecord> siblings = store.sessions(project);
    if (!siblings.isEmpty()) {
        loadChatSession(siblings.first().id, project);
    } else if (!store.index().isEmpty()) {
        const ChatSessionRecord first = store.index().first();
        loadChatSession(first.id, sessionsProjectOf(first, std::nullopt));
    } else {
        startNewChat(project ? project : m_state.activeChatProjectPath);
    }
    setStatusLine(QStringLiteral("Chat deleted — press ↩ to send"));
    StudioLog::info(logLine);
}

void AgentEngine::clearChat()
{
    stop();
    setMessages({});
    setActivities({});
    setQueuedPrompt(QString());
    setQueuedAttachments({});
    setIsEditingQueue(false);
    setThoughtLog({});
    setThinkingLines({});
    setStatusLine(QStringLiteral("Chat cleared"));
    StudioLog::info(QStringLiteral("Chat cleared"));
}

void AgentEngine::clearAllChats()
{
    ChatSessionStore& store = sessionStore();
    persistCurrentSession(m_state.lastSessionProjectPath);
    store.clearAllSessions();
    clearChat();
    openNewEmptySession(m_state.activeChatProjectPath);
    store.loadIndex();
    setStatusLine(QStringLiteral("All chats cleared — press ↩ to send"));
    StudioLog::info(QStringLiteral("All chat sessions cleared"));
}

void AgentEngine::ensureChatSession(const std::optional<QString>& projectPath)
{
    if (m_state.currentSessionID)
        return;
    ChatSessionStore& store = sessionStore();
    const std::optional<ChatSessionRecord> best = store.bestSessionToRestore(projectPath);
    if (!best) {
        openNewEmptySession(projectPath);
        syncActiveProjectPath(projectPath);
        return;
    }

    setCurrentSessionID(best->id);
    setMessages(sessionsRestore(best->id));
    const std::optional<QString> project = sessionsProjectOf(*best, projectPath);
    syncActiveProjectPath(project);
    if (ChatSessionFiles::hasMessages(best->id)) {
        restoreMissionState(project);
        return;
    }
    if (store.sessions(projectPath).size() > 1) {
        openNewEmptySession(projectPath);
        syncActiveProjectPath(projectPath);
    } else {
        restoreMissionState(project);
    }
}

void AgentEngine::restoreOnLaunch(const std::optional<QString>& workspaceProjectPath)
{
    if (m_state.didRestoreLaunchChat)
        return;
    m_state.didRestoreLaunchChat = true;
    if (qEnvironmentVariableIsSet("DUZIVE_E2E_PROMPT")) {
        setStatusLine(QStringLiteral("E2E — waiting for injected prompt"));
        return;
    }
    releaseStaleAgentRunIfNeeded();

    ChatSessionStore& store = sessionStore();
    store.loadIndex();
    const std::optional<ChatSessionRecord> best = store.bestSessionToRestore(workspaceProjectPath);
    if (!best) {
        setStatusLine(QStringLiteral("Press ↩ to send — or File → New Chat"));
        if (m_workspaceActions)
            m_workspaceActions->showRepositories();
        StudioLog::info(QStringLiteral("Launch — no saved chats; waiting for user"));
        return;
    }

    const std::optional<QString> bestProject = store.bestProjectPathToRestore(*best, workspaceProjectPath);
    loadChatSession(best->id, bestProject ? bestProject : sessionsProjectOf(*best, workspaceProjectPath));
    if (bestProject) {
        // The workspace follows the chat once the current turn of the main loop is over.
        QMetaObject::invokeMethod(
            this, [actions = m_workspaceActions, path = *bestProject] {
                if (actions)
                    actions->alignWorkspaceToChat(path);
            },
            Qt::QueuedConnection);
    }
    StudioLog::info(QStringLiteral("Launch — restored chat \"%1\" (%2)").arg(best->title, RecordJson::uuidText(best->id)));
    if (m_workspaceActions)
        m_workspaceActions->showRepositories();
}

void AgentEngine::maybeRotateChatIfFull()
{
    if (ChatSessionCodec::store(m_state.messages).size() < kSessionsRotateAt)
        return;
    const std::optional<QString> project =
        m_state.activeChatProjectPath ? m_state.activeChatProjectPath : m_state.lastSessionProjectPath;
    persistCurrentSession(project);
    const QString name = activeChatProjectName();
    startNewChat(project);
    QList<ChatMessage> messages = m_state.messages;
    messages.append(ChatMessageFactory::newChatMessage(ChatMessageRole::assistant,
                                           QStringLiteral("💬 Saved long chat — fresh thread in **") + name
                                               + QStringLiteral("**. Older messages stay under Chats → ") + name
                                               + QStringLiteral(".")));
    setMessages(messages);
    persistCurrentSession(project);
    sessionStore().loadIndex();
}

void AgentEngine::discardEmptyCurrentSessionIfNeeded()
{
    if (!m_state.messages.isEmpty() || !m_state.currentSessionID)
        return;
    sessionStore().deleteSession(*m_state.currentSessionID);
    setCurrentSessionID(std::nullopt);
}

void AgentEngine::appendSessionSummary(bool toChat)
{
    const AgentSessionStats& stats = m_state.sessionStats;
    if (stats.filesRead + stats.filesEdited + stats.filesWritten <= 0 && stats.searches <= 0
        && stats.terminalRuns <= 0)
        return;
    const QString line = stats.summaryLine();
    appendLog(QStringLiteral("📊 ") + line);
    logActivity(QStringLiteral("chart.bar"), QStringLiteral("Session summary"), line);
    if (toChat) {
        QList<ChatMessage> messages = m_state.messages;
        messages.append(ChatMessageFactory::newChatMessage(ChatMessageRole::toolLog, line));
        setMessages(messages);
    }
}

void AgentEngine::purgeRecoverableErrorsFromHistory()
{
    QList<ChatMessage> kept = m_state.messages;
    const qsizetype before = kept.size();
    kept.removeIf([](const ChatMessage& message) {
        return message.role == ChatMessageRole::assistant
            && (message.text.startsWith(QLatin1String("Error:"))
                || AgentMessagePresentation::isRecoverableFailure(message.text));
    });
    if (kept.size() == before)
        return;
    setMessages(kept);
    persistCurrentSession(m_state.activeChatProjectPath);
}

void AgentEngine::restoreMissionState(const std::optional<QString>& projectRoot)
{
    // "__home__" is the cloud's key for a chat without a project, not a folder: the
    // home chat keeps no mission.
    if (!projectRoot || projectRoot->isEmpty() || *projectRoot == kSessionsHomeKey)
        return;
    const std::optional<MissionManifest> manifest = MissionManifestStore::load(*projectRoot);
    if (!manifest)
        return;
    m_missions.resumeManifest(std::make_shared<MissionScheduler>(*manifest));
    appendLog(QStringLiteral("Mission manifest restored — %1 jobs").arg(manifest->jobs.size()));
}
