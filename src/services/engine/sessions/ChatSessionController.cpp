// The hand-off between the live chat and the stored chat history: saving, opening,
// switching, rotating and deleting sessions, and the launch restore.

#include "services/engine/sessions/ChatSessionController.h"

#include "models/RecordJson.h"
#include "platform/RunBlocking.h"
#include "services/chat/ChatFailureNotice.h"
#include "services/chat/ChatSessionCodec.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/chat/ChatSessionStore.h"
#include "services/cloud/WorkspaceSyncClient.h"
#include "services/engine/common/EngineHostServices.h"
#include "services/engine/common/EngineWorkspaceActions.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ChatPanelActions.h"
#include "services/engine/live/ChatRows.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/RunStatusLine.h"
#include "services/engine/missions/MissionCoordinator.h"
#include "services/engine/missions/MissionProgress.h"
#include "services/engine/live/ChatMessageFactory.h"
#include "services/foundation/StudioLog.h"
#include "services/jobs/MissionManifestStore.h"
#include "services/jobs/MissionScheduler.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/engine/common/AgentSessionStats.h"
#include "services/engine/sessions/SessionRuns.h"

#include <QCoroTimer>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <chrono>

namespace {

const QString kSessionsHomeKey = QStringLiteral("__home__");
const QString kSessionsNewChatTitle = QStringLiteral("New chat");
const QString kSessionsNewChatStatus = QStringLiteral("New chat — press ↩ to send");
constexpr qsizetype kSessionsRotateAt = 80;
// The messages of the launch chat handed to the views in one turn of the event loop:
// few enough that masking and laying them out stays well inside a frame.
constexpr qsizetype kLaunchSlice = 250;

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


// An old reply that only said a run stumbled over something it worked around (a slow
// model, a retry, a missing scheme), or a quiet one the fixer was handed: such replies
// leave a chat that is opened again. Which they are was decided when they were written
// (ChatMessage::failure); any other reply (the project just created and where it lives,
// the model's answer naming a file) is what was said, and stays.
bool sessionsIsRecoverableError(const ChatMessage& message)
{
    return message.role == ChatMessageRole::assistant && ChatFailureNotice::isDroppedOnReopen(message.failure);
}

// What the pool finds for the launch: the index as it is on disk, the chat to reopen
// with its project, and its messages without the recoverable errors.
struct LaunchChoice {
    QList<ChatSessionRecord> index;
    std::optional<ChatSessionRecord> best;
    std::optional<QString> bestProject;
    QList<ChatMessage> messages;
    // What the chat's file held, for the store's memory.
    ChatSessionStore::StoredRead stored;
    bool droppedErrors = false;
    // Jobs the last run of the program left unfinished were marked interrupted.
    bool markedInterrupted = false;
    // The project folder of the chat, when it is no longer on disk: the chat then opens
    // under Home, as the pruning of missing projects files it, so that nothing is locked
    // to (and rebuilt in) a folder the user removed.
    std::optional<QString> goneProject;
};

LaunchChoice sessionsChooseLaunchChat(const std::optional<QString>& workspaceProjectPath)
{
    LaunchChoice choice;
    const ChatSessionStore reader;
    choice.index = reader.index();
    choice.best = reader.bestSessionToRestore(workspaceProjectPath);
    if (!choice.best)
        return choice;
    choice.bestProject = reader.bestProjectPathToRestore(*choice.best, workspaceProjectPath);
    choice.stored = ChatSessionStore::readStored(choice.best->id);
    choice.messages = ChatSessionCodec::restore(choice.stored.messages);
    choice.droppedErrors = choice.messages.removeIf(sessionsIsRecoverableError) > 0;
    choice.markedInterrupted = ChatSessionCodec::markInterruptedJobs(choice.messages) > 0;
    const QString project = choice.best->projectPath;
    if (!project.isEmpty() && !QFileInfo(project).isDir()) {
        choice.goneProject = project;
        choice.best->projectPath.clear();
        for (ChatSessionRecord& record : choice.index) {
            if (record.id == choice.best->id)
                record.projectPath.clear();
        }
    }
    return choice;
}


} // namespace

ChatSessionController::ChatSessionController(const Siblings& siblings)
    : m_parts(siblings)
    , m_projectLock(siblings.live, siblings.rows, siblings.activity, siblings.statusLine, siblings.workspaceActions,
                    *this)
{
}

ChatSessionStore& ChatSessionController::sessionStore() const
{
    return m_state.sessionStore ? *m_state.sessionStore : ChatSessionStore::shared();
}

void ChatSessionController::setSessionStore(ChatSessionStore* store)
{
    m_state.sessionStore = store;
}

void ChatSessionController::setLastSessionProjectPath(const std::optional<QString>& path)
{
    m_state.lastSessionProjectPath = path;
}

QUuid ChatSessionController::openNewEmptySession(const std::optional<QString>& projectPath)
{
    const ChatSessionRecord record = sessionStore().addEmptySession(projectPath, kSessionsNewChatTitle);
    m_state.openedSessions.insert(record.id);
    m_parts.live.setCurrentSessionID(record.id);
    return record.id;
}

QList<ChatMessage> ChatSessionController::openedRows(const QUuid& sessionID, QList<ChatMessage> rows, bool& marked)
{
    marked = false;
    if (!m_state.openedSessions.contains(sessionID)) {
        m_state.openedSessions.insert(sessionID);
        marked = ChatSessionCodec::markInterruptedJobs(rows) > 0;
    }
    return rows;
}

QList<ChatMessage> ChatSessionController::openedRows(const QUuid& sessionID, bool& marked)
{
    return openedRows(sessionID, ChatSessionCodec::restore(sessionStore().loadMessages(sessionID)), marked);
}

void ChatSessionController::persistCurrentSession(const std::optional<QString>& projectPath)
{
    const QList<ChatMessage> messages = wholeChat();
    if (!m_parts.live.currentSessionID()) {
        // What was said before any session was open (the first words in a fresh home, a
        // chat whose session was deleted under it) gets a session of its own, or it
        // would be lost with the next chat.
        if (ChatSessionCodec::storedCount(messages) == 0)
            return;
        openNewEmptySession(projectPath ? projectPath : m_parts.live.activeChatProjectPath());
    }
    const QUuid id = *m_parts.live.currentSessionID();
    ChatSessionStore& store = sessionStore();

    const QList<StoredChatMessage> stored = ChatSessionCodec::store(messages);
    const std::optional<ChatSessionRecord> before = sessionsRecord(store, id);
    const QString title = ChatSessionCodec::title(messages, before ? before->title : kSessionsNewChatTitle);
    store.saveMessages(stored, id, projectPath, title);

    // The client files an empty root under the cloud's home key.
    QString root;
    if (projectPath) {
        root = *projectPath;
    } else if (m_parts.live.activeChatProjectPath()) {
        root = *m_parts.live.activeChatProjectPath();
    } else if (const auto after = sessionsRecord(store, id); after && !after->projectPath.isEmpty()) {
        root = after->projectPath;
    }

    // Disk first, then the per-machine copy, then the cloud chat sync; neither push is
    // awaited and neither reports back.
    std::optional<MissionManifest> manifest;
    if (const MissionScheduler* scheduler = m_parts.missions.manifestScheduler())
        manifest = scheduler->manifest();
    WorkspaceSyncClient::shared().pushSession(id, root, stored, manifest, m_parts.live.jobs());
    if (EngineHostServices* host = m_parts.hostServices)
        host->schedulePush();
}

void ChatSessionController::startNewChat(const std::optional<QString>& projectPath)
{
    discardEmptyCurrentSessionIfNeeded();
    // The chat that is left keeps its own project: the new chat's is not its.
    persistCurrentSession(m_state.lastSessionProjectPath);
    clearChat();
    const QUuid id = openNewEmptySession(projectPath);
    m_projectLock.syncActiveProjectPath(projectPath);
    m_parts.statusLine.post(StatusSource::chat, kSessionsNewChatStatus, StatusKind::waiting);
    if (EngineWorkspaceActions* actions = m_parts.workspaceActions)
        actions->showRepositories();
    StudioLog::info(QStringLiteral("New chat session ") + RecordJson::uuidText(id));
}

void ChatSessionController::resumeChatForProject(const std::optional<QString>& projectPath)
{
    resumeChat(projectPath, /*onlyItsOwn=*/false);
}

void ChatSessionController::followOpenedFolder(const QString& folder)
{
    resumeChat(folder, /*onlyItsOwn=*/true);
}

void ChatSessionController::resumeChat(const std::optional<QString>& projectPath, bool onlyItsOwn)
{
    ChatSessionStore& store = sessionStore();
    persistCurrentSession(m_state.lastSessionProjectPath);

    const QString key = ChatSessionStore::normalizedProject(projectPath);
    if (m_parts.live.currentSessionID()) {
        const auto open = sessionsRecord(store, *m_parts.live.currentSessionID());
        if (open && open->projectPath == key) {
            m_projectLock.syncActiveProjectPath(projectPath);
            return;
        }
    }

    m_parts.runs.stop();
    m_parts.activity.setThoughtLog({});
    m_parts.activity.setThinkingLines({});
    m_parts.activity.setActivities({});
    m_projectLock.syncActiveProjectPath(projectPath);

    // For a project without chats of its own the store's best choice is the last chat of
    // any project, which the lock files under this project at its next save: the chat
    // moves. Only the user's switch may move it; an opened folder takes its own chats.
    if (const auto best = store.bestSessionToRestore(projectPath);
        best && (!onlyItsOwn || ChatSessionStore::normalizedProject(best->projectPath) == key)
        && ChatSessionFiles::hasMessages(best->id)) {
        m_parts.live.setCurrentSessionID(best->id);
        bool marked = false;
        m_parts.rows.setMessages(openedRows(best->id, marked));
        if (!purgeRecoverableErrorsFromHistory() && marked)
            persistCurrentSession(m_parts.live.activeChatProjectPath());
        m_parts.runs.clearStaleAgentWorkIfCasualSession();
        m_parts.statusLine.post(StatusSource::chat, sessionResumeStatus(*best), StatusKind::waiting);
        restoreMissionState(projectPath);
        return;
    }

    if (const auto latest = store.globalLatestSessionWithMessages();
        latest && ChatSessionStore::normalizedProject(latest->projectPath) == key) {
        m_parts.live.setCurrentSessionID(latest->id);
        bool marked = false;
        m_parts.rows.setMessages(openedRows(latest->id, marked));
        const std::optional<QString> project = sessionsProjectOf(*latest, projectPath);
        m_projectLock.syncActiveProjectPath(project);
        if (marked)
            persistCurrentSession(project);
        m_parts.runs.clearStaleAgentWorkIfCasualSession();
        m_parts.statusLine.post(StatusSource::chat, sessionResumeStatus(*latest), StatusKind::waiting);
        restoreMissionState(project);
        return;
    }

    openNewEmptySession(projectPath);
    m_parts.rows.setMessages({});
    m_parts.statusLine.post(StatusSource::chat, kSessionsNewChatStatus, StatusKind::waiting);
}

void ChatSessionController::loadChatSession(const QUuid& sessionID, const std::optional<QString>& projectPath)
{
    openStoredSession(sessionID, projectPath, std::nullopt);
}

void ChatSessionController::openStoredSession(const QUuid& sessionID, const std::optional<QString>& projectPath,
                                              std::optional<QList<ChatMessage>> decoded)
{
    ChatSessionStore& store = sessionStore();
    if (m_parts.live.currentSessionID() != sessionID)
        discardEmptyCurrentSessionIfNeeded();
    // The chat that is left keeps its own project: the opened chat's is not its.
    persistCurrentSession(m_state.lastSessionProjectPath);
    m_parts.runs.stop();

    const std::optional<ChatSessionRecord> record = sessionsRecord(store, sessionID);
    if (!record)
        return;
    m_parts.live.setCurrentSessionID(sessionID);
    const std::optional<QString> project = sessionsProjectOf(*record, projectPath);
    m_projectLock.syncActiveProjectPath(project);
    // Read only after the save above: reopening the open chat must load what was just saved.
    bool marked = false;
    m_parts.rows.setMessages(decoded ? openedRows(sessionID, std::move(*decoded), marked)
                                     : openedRows(sessionID, marked));
    if (!purgeRecoverableErrorsFromHistory() && marked)
        persistCurrentSession(m_parts.live.activeChatProjectPath());
    m_parts.activity.setThoughtLog({});
    m_parts.activity.setThinkingLines({});
    m_parts.activity.setActivities({});
    m_parts.runs.clearStaleAgentWorkIfCasualSession();
    m_parts.statusLine.post(StatusSource::chat, sessionResumeStatus(*record), StatusKind::waiting);
    store.markActive(sessionID, project);
    restoreMissionState(project);
    StudioLog::info(QStringLiteral("Loaded chat session ") + RecordJson::uuidText(sessionID));

    // Runs on by itself, kept by the runs until the server has answered.
    m_parts.runs.startFollowUp(applyServerCopy(sessionID, project.value_or(QString())));
}

QCoro::Task<void> ChatSessionController::applyServerCopy(QUuid sessionID, QString projectKey)
{
    // An empty key is the home chat; the client asks for it under the cloud's home key.
    // The copy may only replace the chat it was fetched for, and only as it was loaded:
    // a copy that arrives after the user opened another chat, or after the chat moved
    // on, is dropped instead of overwriting newer messages.
    // The launch chat counts whole, with the older messages still being handed over.
    const ChatParts loaded = wholeChatParts();
    QPointer<QObject> self(&m_parts.context);
    const std::weak_ptr<int> controller = m_lifetime;
    const std::optional<WorkspaceSyncClient::FetchedSession> fetched =
        co_await WorkspaceSyncClient::shared().fetchSession(sessionID, projectKey);
    if (!self || controller.expired() || !fetched)
        co_return;
    if (m_parts.live.currentSessionID() != sessionID || !(wholeChatParts() == loaded)) {
        StudioLog::info(QStringLiteral("Dropped late server workspace sync for ") + RecordJson::uuidText(sessionID));
        co_return;
    }
    m_state.launchBacklog.reset();
    m_parts.rows.setMessages(ChatSessionCodec::restore(fetched->messages));
    purgeRecoverableErrorsFromHistory();
    if (fetched->manifest && !projectKey.isEmpty()) {
        MissionManifestStore::save(projectKey, *fetched->manifest);
        restoreMissionState(projectKey);
    }
    StudioLog::info(QStringLiteral("Merged server workspace sync for ") + RecordJson::uuidText(sessionID));
}

void ChatSessionController::deleteChatSession(const QUuid& sessionID)
{
    ChatSessionStore& store = sessionStore();
    const std::optional<ChatSessionRecord> record = sessionsRecord(store, sessionID);
    if (!record)
        return;
    const std::optional<QString> project = sessionsProjectOf(*record, std::nullopt);
    const QString logLine = QStringLiteral("Deleted chat session ") + RecordJson::uuidText(sessionID);

    if (m_parts.live.currentSessionID() != sessionID) {
        store.deleteSession(sessionID);
        store.loadIndex();
        StudioLog::info(logLine);
        return;
    }

    m_parts.runs.stop();
    clearChat();
    m_parts.live.setCurrentSessionID(std::nullopt);
    store.deleteSession(sessionID);
    store.loadIndex();

    const QList<ChatSessionRecord> siblings = store.sessions(project);
    if (!siblings.isEmpty()) {
        loadChatSession(siblings.first().id, project);
    } else if (!store.index().isEmpty()) {
        const ChatSessionRecord first = store.index().first();
        loadChatSession(first.id, sessionsProjectOf(first, std::nullopt));
    } else {
        startNewChat(project ? project : m_parts.live.activeChatProjectPath());
    }
    m_parts.statusLine.post(StatusSource::chat, QStringLiteral("Chat deleted — press ↩ to send"), StatusKind::done);
    StudioLog::info(logLine);
}

void ChatSessionController::clearChat()
{
    m_parts.runs.stop();
    m_parts.rows.setMessages({});
    m_parts.activity.setActivities({});
    m_parts.chatPanel.keepQueuedPrompt(QString());
    m_parts.chatPanel.keepQueuedAttachments({});
    m_parts.chatPanel.editQueue(false);
    m_parts.activity.setThoughtLog({});
    m_parts.activity.setThinkingLines({});
    m_parts.statusLine.post(StatusSource::chat, QStringLiteral("Chat cleared"), StatusKind::done);
    StudioLog::info(QStringLiteral("Chat cleared"));
}

void ChatSessionController::clearAllChats()
{
    ChatSessionStore& store = sessionStore();
    persistCurrentSession(m_state.lastSessionProjectPath);
    store.clearAllSessions();
    clearChat();
    openNewEmptySession(m_parts.live.activeChatProjectPath());
    store.loadIndex();
    m_parts.statusLine.post(StatusSource::chat, QStringLiteral("All chats cleared — press ↩ to send"), StatusKind::done);
    StudioLog::info(QStringLiteral("All chat sessions cleared"));
}

void ChatSessionController::ensureChatSession(const std::optional<QString>& projectPath)
{
    if (m_parts.live.currentSessionID())
        return;
    ChatSessionStore& store = sessionStore();
    const std::optional<ChatSessionRecord> best = store.bestSessionToRestore(projectPath);
    if (!best) {
        openNewEmptySession(projectPath);
        m_projectLock.syncActiveProjectPath(projectPath);
        return;
    }

    m_parts.live.setCurrentSessionID(best->id);
    bool marked = false;
    m_parts.rows.setMessages(openedRows(best->id, marked));
    const std::optional<QString> project = sessionsProjectOf(*best, projectPath);
    m_projectLock.syncActiveProjectPath(project);
    if (marked)
        persistCurrentSession(project);
    if (ChatSessionFiles::hasMessages(best->id)) {
        restoreMissionState(project);
        return;
    }
    if (store.sessions(projectPath).size() > 1) {
        openNewEmptySession(projectPath);
        m_projectLock.syncActiveProjectPath(projectPath);
    } else {
        restoreMissionState(project);
    }
}

void ChatSessionController::restoreOnLaunch(const std::optional<QString>& workspaceProjectPath)
{
    if (m_state.didRestoreLaunchChat)
        return;
    m_state.didRestoreLaunchChat = true;
    if (qEnvironmentVariableIsSet("DUZIVE_E2E_PROMPT")) {
        m_parts.statusLine.post(StatusSource::chat, QStringLiteral("E2E — waiting for injected prompt"), StatusKind::waiting);
        return;
    }
    m_parts.runs.releaseStaleAgentRunIfNeeded();
    // A long history takes a while to read and a long chat to decode: that happens on
    // the pool, so the window paints first and the chat appears when it is ready.
    m_parts.runs.startFollowUp(restoreLaunchChat(workspaceProjectPath));
}

QCoro::Task<void> ChatSessionController::restoreLaunchChat(std::optional<QString> workspaceProjectPath)
{
    // What the user opens meanwhile (another chat, or a request sent into a new one)
    // wins: the launch chat then lands nowhere.
    const std::optional<QUuid> openBefore = m_parts.live.currentSessionID();
    const qsizetype messagesBefore = m_parts.live.messages().size();
    const std::weak_ptr<int> controller = m_lifetime;
    auto choose = [workspaceProjectPath] { return sessionsChooseLaunchChat(workspaceProjectPath); };
    LaunchChoice choice = co_await runBlocking(&m_parts.context, std::move(choose));
    if (controller.expired())
        co_return;
    const bool untouched =
        m_parts.live.currentSessionID() == openBefore && m_parts.live.messages().size() == messagesBefore;
    ChatSessionStore& store = sessionStore();
    if (untouched)
        store.setIndex(choice.index);
    if (!choice.best) {
        m_parts.statusLine.post(StatusSource::chat, QStringLiteral("Press ↩ to send — or File → New Chat"), StatusKind::waiting);
        if (EngineWorkspaceActions* actions = m_parts.workspaceActions)
            actions->showRepositories();
        StudioLog::info(QStringLiteral("Launch — no saved chats; waiting for user"));
        co_return;
    }
    const ChatSessionRecord best = *choice.best;
    if (!untouched) {
        StudioLog::info(QStringLiteral("Launch — another chat was opened first; \"%1\" stays in the chat list")
                            .arg(best.title));
        co_return;
    }

    const std::optional<QString> project =
        choice.bestProject ? choice.bestProject : sessionsProjectOf(best, workspaceProjectPath);
    // The newest messages open the chat; the older ones follow a slice at a time.
    QList<ChatMessage> messages = std::move(choice.messages);
    const qsizetype firstSlice = std::min(kLaunchSlice, messages.size());
    const qsizetype older = messages.size() - firstSlice;
    QList<ChatMessage> newest = messages.mid(older);
    if (older > 0)
        m_state.launchBacklog = LaunchBacklog{best.id, newest.first().id, std::move(messages), older};
    store.remember(best.id, choice.stored);
    // Marked on the pool, the whole chat at once.
    m_state.openedSessions.insert(best.id);
    openStoredSession(best.id, project, std::move(newest));
    if (choice.goneProject) {
        store.saveIndex();
        // The chat is all there; what it worked on is not, and the user must know before
        // the next request asks for it.
        m_parts.statusLine.post(StatusSource::chat,
                                sessionResumeStatus(best) + QStringLiteral(" — its project folder ") + *choice.goneProject
                                    + QStringLiteral(" is no longer on disk; the chat is kept under Home"), StatusKind::waiting);
    }
    if (choice.bestProject) {
        // The workspace follows the chat once the current turn of the main loop is over.
        QMetaObject::invokeMethod(
            &m_parts.context, [actions = m_parts.workspaceActions, path = *choice.bestProject] {
                if (actions)
                    actions->alignWorkspaceToChat(path);
            },
            Qt::QueuedConnection);
    }
    StudioLog::info(QStringLiteral("Launch — restored chat \"%1\" (%2)").arg(best.title, RecordJson::uuidText(best.id)));
    // The sidebar's list follows on the next turn of the event loop, after the views have
    // taken in the chat: building both in one turn would hold the window.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (controller.expired())
        co_return;
    if (EngineWorkspaceActions* actions = m_parts.workspaceActions)
        actions->showRepositories();
    co_await handOverLaunchBacklog();
    if (controller.expired())
        co_return;
    // The errors were dropped and the interrupted jobs marked on the pool; the chat is
    // saved so, as when that happens to an open chat.
    if ((choice.droppedErrors || choice.markedInterrupted) && m_parts.live.currentSessionID() == best.id)
        persistCurrentSession(m_parts.live.activeChatProjectPath());
}

bool ChatSessionController::launchBacklogApplies() const
{
    const std::optional<LaunchBacklog>& backlog = m_state.launchBacklog;
    const QList<ChatMessage>& messages = m_parts.live.messages();
    return backlog && m_parts.live.currentSessionID() == backlog->session && !messages.isEmpty()
        && messages.first().id == backlog->front;
}

QList<ChatMessage> ChatSessionController::wholeChat() const
{
    if (!launchBacklogApplies())
        return m_parts.live.messages();
    const LaunchBacklog& backlog = *m_state.launchBacklog;
    return backlog.read.first(backlog.remaining) + m_parts.live.messages();
}

ChatSessionController::ChatParts ChatSessionController::wholeChatParts() const
{
    if (!launchBacklogApplies())
        return ChatParts{{}, 0, m_parts.live.messages()};
    return ChatParts{m_state.launchBacklog->read, m_state.launchBacklog->remaining, m_parts.live.messages()};
}

bool ChatSessionController::ChatParts::operator==(const ChatParts& other) const
{
    if (size() != other.size())
        return false;
    for (qsizetype i = 0; i < size(); ++i) {
        if (!(at(i) == other.at(i)))
            return false;
    }
    return true;
}

QCoro::Task<void> ChatSessionController::handOverLaunchBacklog()
{
    const std::weak_ptr<int> controller = m_lifetime;
    while (m_state.launchBacklog) {
        // A turn of the event loop: the views lay out and paint what came before.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (controller.expired())
            co_return;
        // Another chat opened, or this one was emptied or replaced (the server's copy):
        // the rest is not this chat's any more.
        if (!launchBacklogApplies()) {
            m_state.launchBacklog.reset();
            co_return;
        }
        LaunchBacklog& backlog = *m_state.launchBacklog;
        const qsizetype take = std::min(kLaunchSlice, backlog.remaining);
        const QList<ChatMessage> slice = backlog.read.sliced(backlog.remaining - take, take);
        backlog.remaining -= take;
        backlog.front = slice.first().id;
        // Emptied before the last slice is published: a save it sets off sees the chat whole.
        if (backlog.remaining == 0)
            m_state.launchBacklog.reset();
        m_parts.rows.prependMessages(slice);
    }
}

void ChatSessionController::maybeRotateChatIfFull()
{
    if (ChatSessionCodec::storedCount(m_parts.live.messages()) < kSessionsRotateAt)
        return;
    const std::optional<QString> project =
        m_parts.live.activeChatProjectPath() ? m_parts.live.activeChatProjectPath() : m_state.lastSessionProjectPath;
    persistCurrentSession(project);
    const QString name = m_projectLock.activeChatProjectName();
    startNewChat(project);
    QList<ChatMessage> messages = m_parts.live.messages();
    messages.append(ChatMessageFactory::newAppMessage(
        QStringLiteral("💬 Saved long chat — fresh thread in **") + name
            + QStringLiteral("**. Older messages stay under Chats → ") + name
            + QStringLiteral(".")));
    m_parts.rows.setMessages(messages);
    persistCurrentSession(project);
    sessionStore().loadIndex();
}

void ChatSessionController::discardEmptyCurrentSessionIfNeeded()
{
    if (!m_parts.live.messages().isEmpty() || !m_parts.live.currentSessionID())
        return;
    sessionStore().deleteSession(*m_parts.live.currentSessionID());
    m_parts.live.setCurrentSessionID(std::nullopt);
}

void ChatSessionController::appendSessionSummary(bool toChat)
{
    const AgentSessionStats& stats = m_parts.runs.stats();
    if (stats.filesRead + stats.filesEdited + stats.filesWritten <= 0 && stats.searches <= 0
        && stats.terminalRuns <= 0)
        return;
    const QString line = stats.summaryLine();
    m_parts.activity.appendLog(QStringLiteral("📊 ") + line);
    m_parts.activity.logActivity(QStringLiteral("chart.bar"), QStringLiteral("Session summary"), line);
    if (toChat) {
        QList<ChatMessage> messages = m_parts.live.messages();
        messages.append(ChatMessageFactory::newChatMessage(ChatMessageRole::toolLog, line));
        m_parts.rows.setMessages(messages);
    }
}

bool ChatSessionController::purgeRecoverableErrorsFromHistory()
{
    QList<ChatMessage> kept = m_parts.live.messages();
    if (kept.removeIf(sessionsIsRecoverableError) == 0)
        return false;
    m_parts.rows.setMessages(kept);
    persistCurrentSession(m_parts.live.activeChatProjectPath());
    return true;
}

std::optional<ChatSessionRecord> ChatSessionController::currentSessionRecord() const
{
    if (!m_parts.live.currentSessionID())
        return std::nullopt;
    return sessionsRecord(sessionStore(), *m_parts.live.currentSessionID());
}

QString ChatSessionController::currentSessionTitle() const
{
    const std::optional<ChatSessionRecord> record = currentSessionRecord();
    return record ? record->title : QStringLiteral("New chat");
}

QString ChatSessionController::sessionResumeStatus(const ChatSessionRecord& record) const
{
    const QString ready = QStringLiteral("Ready — press ↩ to send");
    const QString resumed = QStringLiteral("Resumed: ") + record.title;
    const QList<ChatMessage>& messages = m_parts.live.messages();
    if (messages.isEmpty() || LocalIntentRouter::isInstantChatOnlyPublic(record.title))
        return ready;
    const auto lastUser = std::find_if(messages.crbegin(), messages.crend(),
                                       [](const ChatMessage& m) { return m.role == ChatMessageRole::user; });
    if (lastUser == messages.crend() || !LocalIntentRouter::isInstantChatOnlyPublic(lastUser->text))
        return resumed;
    // Small talk that the assistant answered with words is still a conversation worth
    // naming; one it never answered is not.
    const bool answered = std::any_of(messages.cbegin(), messages.cend(), [](const ChatMessage& m) {
        return m.role == ChatMessageRole::assistant && !m.text.isEmpty();
    });
    return answered ? resumed : ready;
}

void ChatSessionController::appendChatMessage(ChatMessageRole role, const QString& text, ChatFailureKind failure)
{
    appendRow(role == ChatMessageRole::assistant ? ChatMessageFactory::newAssistantMessage(text, failure)
                                                 : ChatMessageFactory::newChatMessage(role, text));
}

void ChatSessionController::appendAppMessage(const QString& text, ChatFailureKind failure)
{
    appendRow(ChatMessageFactory::newAppMessage(text, failure));
}

void ChatSessionController::appendAppFailure(const QString& text)
{
    appendAppMessage(text, ChatFailureNotice::failureKind(text));
}

void ChatSessionController::appendToolAnswer(const ToolResult& result)
{
    appendAppMessage(result.text, ChatMessageFactory::failureOf(result));
}

void ChatSessionController::appendRow(const ChatMessage& row)
{
    QList<ChatMessage> messages = m_parts.live.messages();
    messages.append(row);
    m_parts.rows.setMessages(messages);
}

void ChatSessionController::restoreMissionState(const std::optional<QString>& projectRoot)
{
    // "__home__" is the cloud's key for a chat without a project, not a folder: the
    // home chat keeps no mission.
    if (!projectRoot || projectRoot->isEmpty() || *projectRoot == kSessionsHomeKey)
        return;
    m_parts.missionProgress.restoreMissionState(projectRoot);
}
