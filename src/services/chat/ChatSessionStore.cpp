#include "services/chat/ChatSessionStore.h"

#include "platform/Clock.h"
#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/chat/ChatIndexRecovery.h"
#include "models/RecordJson.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "platform/PathText.h"
#include "services/foundation/SecretRedactor.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/projects/ProjectNameSanitizer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>

ChatSessionStore::ChatSessionStore(QObject* parent)
    : QObject(parent)
{
    loadIndex();
}

ChatSessionStore& ChatSessionStore::shared()
{
    static ChatSessionStore* store = [] {
        auto* created = new ChatSessionStore();
        if (QCoreApplication* app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }();
    return *store;
}

void ChatSessionStore::setIndex(const QList<ChatSessionRecord>& index)
{
    if (index == m_index)
        return;
    m_index = index;
    ++m_indexChanges;
    Q_EMIT indexChanged();
}

QString ChatSessionStore::baseDir() const
{
    return ChatSessionFiles::baseDir();
}

void ChatSessionStore::loadIndex()
{
    applyIndexRead(ChatSessionFiles::readIndex());
}

void ChatSessionStore::applyIndexRead(const ChatSessionFiles::IndexRead& read)
{
    switch (read.state) {
    case ChatSessionFiles::IndexRead::State::Missing:
        // Message files without an index: a rebuild that was cut short, or an index
        // lost otherwise. Their chats are listed again.
        if (!ChatIndexRecovery::hasMessageFiles()) {
            setIndex({});
            break;
        }
        setIndex(ChatIndexRecovery::rebuild({}));
        saveIndex();
        break;
    case ChatSessionFiles::IndexRead::State::Loaded:
        setIndex(read.records);
        break;
    case ChatSessionFiles::IndexRead::State::Damaged: {
        // The rebuilt index replaces the damaged file only once a copy of it is kept.
        const bool kept = ChatIndexRecovery::keepCopy();
        setIndex(ChatIndexRecovery::rebuild(read.bytes));
        if (kept)
            saveIndex();
        break;
    }
    }
}

QCoro::Task<> ChatSessionStore::refreshIndex()
{
    const quint64 changesBefore = m_indexChanges;
    const ChatSessionFiles::IndexRead read = co_await runBlocking(this, [] { return ChatSessionFiles::readIndex(); });
    if (m_indexChanges != changesBefore)
        co_return;
    applyIndexRead(read);
}

void ChatSessionStore::saveIndex()
{
    ChatSessionFiles::queueIndex(m_index);
}

void ChatSessionStore::flush()
{
    ChatSessionFiles::flush();
}

const ChatSessionRecord* ChatSessionStore::record(const QUuid& sessionID) const
{
    const auto found = std::find_if(m_index.cbegin(), m_index.cend(),
                                    [&](const ChatSessionRecord& r) { return r.id == sessionID; });
    return found == m_index.cend() ? nullptr : &*found;
}

void ChatSessionStore::saveMessages(const QList<StoredChatMessage>& messages, const QUuid& sessionID,
                                    const std::optional<QString>& projectPath,
                                    const std::optional<QString>& title)
{
    // A save that changes nothing (the same messages, title and folder, as when the
    // program quits with a chat open) leaves the chat's date and the active chat alone:
    // it must not make that chat the newest, nor the active one again over a choice made
    // meanwhile (by another device through the chat sync).
    if (savesNothingNew(messages, sessionID, projectPath, title))
        return;
    // The file is written on the pool; a failed write is logged there and does not stop
    // the rest: the record and the index are still refreshed.
    rememberStored(sessionID, ChatSessionFiles::queueMessages(sessionID, messages), messages);

    QList<ChatSessionRecord> updated = m_index;
    const auto found = std::find_if(updated.begin(), updated.end(),
                                    [&](const ChatSessionRecord& r) { return r.id == sessionID; });
    if (found != updated.end()) {
        found->updatedAt = Clock::shared().now();
        if (projectPath)
            found->projectPath = normalizedProject(projectPath);
        if (title && !title->isEmpty())
            found->title = SecretRedactor::redact(*title);
        setIndex(updated);
    }
    saveIndex();
    markActive(sessionID, projectPath);
}

bool ChatSessionStore::savesNothingNew(const QList<StoredChatMessage>& messages, const QUuid& sessionID,
                                       const std::optional<QString>& projectPath,
                                       const std::optional<QString>& title) const
{
    const ChatSessionRecord* stored = record(sessionID);
    if (!stored || (projectPath && stored->projectPath != normalizedProject(projectPath))
        || (title && !title->isEmpty() && stored->title != SecretRedactor::redact(*title)))
        return false;
    const std::optional<QList<StoredChatMessage>> onDisk = storedMessages(sessionID);
    if (!onDisk || onDisk->size() != messages.size())
        return false;
    // Compared in their stored form: what a save would write. Different identifiers are
    // written differently; equal messages the same, so only the rest needs their JSON.
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const StoredChatMessage& kept = onDisk->at(i);
        const StoredChatMessage& saved = messages.at(i);
        if (kept.id != saved.id || (!(kept == saved) && kept.toJson() != saved.toJson()))
            return false;
    }
    return true;
}

std::optional<QList<StoredChatMessage>> ChatSessionStore::storedMessages(const QUuid& sessionID) const
{
    const auto known = std::find_if(m_storedForms.cbegin(), m_storedForms.cend(),
                                    [&](const StoredForm& form) { return form.sessionID == sessionID; });
    if (known != m_storedForms.cend() && known->version == ChatSessionFiles::messagesVersion(sessionID))
        return known->messages;
    return ChatSessionFiles::readMessages(sessionID);
}

void ChatSessionStore::rememberStored(const QUuid& sessionID, quint64 version, const QList<StoredChatMessage>& messages)
{
    m_storedForms.removeIf([&](const StoredForm& form) { return form.sessionID == sessionID; });
    m_storedForms.prepend(StoredForm{sessionID, version, messages});
    if (m_storedForms.size() > kRememberedChats)
        m_storedForms.resize(kRememberedChats);
}

ChatSessionStore::StoredRead ChatSessionStore::readStored(const QUuid& sessionID)
{
    // Taken before the read: a save meanwhile makes the memory count as stale, never wrong.
    const quint64 version = ChatSessionFiles::messagesVersion(sessionID);
    if (std::optional<QList<StoredChatMessage>> read = ChatSessionFiles::readMessages(sessionID))
        return StoredRead{*std::move(read), version};
    // Missing, or there but unreadable: set aside so that the next save cannot destroy it.
    return StoredRead{ChatSessionFiles::readMessagesOrSetAside(sessionID), std::nullopt};
}

QList<StoredChatMessage> ChatSessionStore::loadMessages(const QUuid& sessionID)
{
    StoredRead read = readStored(sessionID);
    remember(sessionID, read);
    return std::move(read.messages);
}

void ChatSessionStore::remember(const QUuid& sessionID, const StoredRead& read)
{
    // A missing file is no empty chat to the save's check.
    if (read.version)
        rememberStored(sessionID, *read.version, read.messages);
}

ChatSessionRecord ChatSessionStore::addEmptySession(const std::optional<QString>& projectPath, const QString& title)
{
    const QDateTime now = Clock::shared().now();
    const ChatSessionRecord record{QUuid::createUuid(), normalizedProject(projectPath), title, now, now};
    QList<ChatSessionRecord> records = m_index;
    records.prepend(record);
    setIndex(records);
    saveIndex();
    saveMessages({}, record.id);
    markActive(record.id, projectPath);
    return record;
}

void ChatSessionStore::deleteSession(const QUuid& sessionID)
{
    QList<ChatSessionRecord> remaining = m_index;
    remaining.removeIf([&](const ChatSessionRecord& r) { return r.id == sessionID; });
    setIndex(remaining);
    saveIndex();
    ChatSessionFiles::queueRemoval(sessionID);
    m_storedForms.removeIf([&](const StoredForm& form) { return form.sessionID == sessionID; });
    if (lastActiveSessionID() == sessionID) {
        lastActiveSessionSetting.remove();
        lastActiveProjectSetting.remove();
    }
}

void ChatSessionStore::clearAllSessions()
{
    for (const ChatSessionRecord& r : std::as_const(m_index))
        ChatSessionFiles::queueRemoval(r.id);
    m_storedForms.clear();
    setIndex({});
    saveIndex();
    lastActiveSessionSetting.remove();
    lastActiveProjectSetting.remove();
}

QList<ChatSessionRecord> ChatSessionStore::sessions(const std::optional<QString>& projectPath) const
{
    const QString key = normalizedProject(projectPath);
    QList<ChatSessionRecord> matching;
    for (const ChatSessionRecord& r : m_index) {
        if (r.projectPath == key)
            matching.append(r);
    }
    return ChatSessionRecord::newestFirst(matching);
}

void ChatSessionStore::markActive(const QUuid& sessionID, const std::optional<QString>& projectPath)
{
    lastActiveSessionSetting.set(RecordJson::uuidText(sessionID));
    QString path;
    if (projectPath) {
        path = *projectPath;
    } else if (const ChatSessionRecord* r = record(sessionID)) {
        path = r->projectPath;
    } else {
        return;
    }
    if (path.isEmpty())
        return;
    const QString key = normalizedProject(path);
    if (key.isEmpty() || isErroneousRestoreProject(key))
        return;
    lastActiveProjectSetting.set(key);
}

std::optional<QUuid> ChatSessionStore::lastActiveSessionID() const
{
    const auto text = lastActiveSessionSetting.stored();
    return text ? RecordJson::parseUuid(*text) : std::nullopt;
}

std::optional<QString> ChatSessionStore::lastActiveProjectPath() const
{
    const auto text = lastActiveProjectSetting.stored();
    if (!text)
        return std::nullopt;
    const QString key = normalizedProject(*text);
    if (key.isEmpty() || isErroneousRestoreProject(key))
        return std::nullopt;
    return key;
}

QString ChatSessionStore::normalizedProject(const std::optional<QString>& path)
{
    if (!path || path->isEmpty())
        return QString();
    const QString normalized = WorkspaceBoundaryGuard::normalizeWorkspacePath(*path);
    // The projects folder holds the projects and is none: a run without a project works
    // there (where new apps go), and its chat stays a Home chat. Its name is looked at
    // first, so that a project's own key costs no second normalisation.
    const QString projects = DuziveInstallLayout::projectsRoot();
    if (PathText::lastComponent(normalized) == PathText::lastComponent(projects)
        && normalized == WorkspaceBoundaryGuard::normalizeWorkspacePath(projects))
        return QString();
    if (DuziveInstallLayout::isValidStudioSource(normalized))
        return normalized;
    if (WorkspaceBoundaryGuard::isOutsideWorkspace(normalized))
        return QString();
    const QString plain = DuziveInstallLayout::plainPath(normalized);
    if (PathText::lastComponent(plain).toLower() != QLatin1String("virovedaruzaz"))
        return normalized;
    if (DuziveInstallLayout::isValidStudioSource(plain))
        return normalized;
    // A folder named after the studio's own project that holds no source tree stands
    // for the real source folder.
    return DuziveInstallLayout::resolveStudioSourcePath(normalized);
}

bool ChatSessionStore::isErroneousRestoreProject(const QString& path)
{
    const QString trimmed = Text::trimmed(path);
    if (trimmed.isEmpty())
        return true;
    const QString name = PathText::lastComponent(trimmed);
    if (ProjectNameSanitizer::isCommandOnlyName(name))
        return true;
    return ProjectDiscovery::shouldHideFromSidebar(trimmed, name);
}

int ChatSessionStore::changeRecords(const std::function<int(ChatSessionRecord&)>& change)
{
    int changes = 0;
    QList<ChatSessionRecord> updated = m_index;
    for (ChatSessionRecord& r : updated)
        changes += change(r);
    if (changes > 0) {
        setIndex(updated);
        saveIndex();
    }
    return changes;
}

int ChatSessionStore::pruneMissingProjectPaths()
{
    // No record is removed: the chats of a missing project move to Home. A record can
    // count twice (its key rewritten, then cleared).
    return changeRecords([](ChatSessionRecord& r) {
        if (r.projectPath.isEmpty())
            return 0;
        int changes = 0;
        const QString key = normalizedProject(r.projectPath);
        if (!key.isEmpty() && key != r.projectPath) {
            r.projectPath = key;
            ++changes;
        }
        if (WorkspaceBoundaryGuard::isOutsideWorkspace(r.projectPath) || !QFileInfo::exists(r.projectPath)) {
            r.projectPath.clear();
            ++changes;
        }
        return changes;
    });
}

int ChatSessionStore::pruneOutsideWorkspaceProjectPaths()
{
    return changeRecords([](ChatSessionRecord& r) {
        if (r.projectPath.isEmpty() || !WorkspaceBoundaryGuard::isOutsideWorkspace(r.projectPath))
            return 0;
        r.projectPath.clear();
        return 1;
    });
}

bool ChatSessionStore::hasMessages(const ChatSessionRecord& record)
{
    return ChatSessionFiles::hasMessages(record.id);
}
