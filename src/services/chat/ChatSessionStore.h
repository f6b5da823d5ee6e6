#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

#include "platform/Setting.h"
#include "services/chat/ChatProjectGroup.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/chat/ChatSessionRecord.h"
#include "services/chat/StoredChatMessage.h"

// The one store of the chat history: the index of every chat session of every project,
// the message files, the session that was active last, the rule that turns a project
// folder into a session's project key, the choice of the session to reopen and the
// per-project lists of the chats sidebar.
//
// Lives on the main thread and has no lock. The files are written on the pool, one at a
// time in the order saved (ChatSessionFiles), atomically so that other readers (the
// engine, crash resume, the cloud sync) never see half a file; every read of the store and
// of ChatSessionFiles sees what was saved, written yet or not.
class ChatSessionStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<ChatSessionRecord> index READ index WRITE setIndex NOTIFY indexChanged)

public:
    // The chat to reopen at start-up (its id without braces) and its project folder, as
    // markActive() wrote them; read through lastActiveSessionID() and
    // lastActiveProjectPath(), which drop what cannot be reopened.
    static inline const Setting<QString> lastActiveSessionSetting{"duzive.lastActiveSessionID", QString()};
    static inline const Setting<QString> lastActiveProjectSetting{"duzive.lastActiveProjectPath", QString()};

    // A store over the current files (the index is loaded at once). The application
    // uses shared(); tests may make their own.
    explicit ChatSessionStore(QObject* parent = nullptr);

    static ChatSessionStore& shared();

    // The records. Callers may replace the list (a new session goes to the front) and
    // then call saveIndex().
    const QList<ChatSessionRecord>& index() const { return m_index; }
    void setIndex(const QList<ChatSessionRecord>& index);

    // The "chat-sessions" folder, created on every call.
    QString baseDir() const;

    // Re-reads "index.json". A file that no longer decodes, or a missing one while
    // message files are there, is rebuilt from the records and message files that still
    // read (a damaged file is first copied aside).
    void loadIndex();
    // loadIndex() with the file read and decoded on the pool, for a refresh nothing waits
    // on. What it read is dropped when the index changed here meanwhile (that change is
    // newer); a file that needs repair is repaired by loadIndex() here.
    QCoro::Task<> refreshIndex();
    // What loadIndex() does with "index.json" as read elsewhere (on the pool, by a caller
    // that also wrote it there): a decoded file is published, one that needs repair is
    // repaired here.
    void applyIndexRead(const ChatSessionFiles::IndexRead& read);
    void saveIndex();
    // Returns once every chat file and index saved so far, by any store, is on disk. Blocks:
    // for the quit, and for whatever reads the files without ChatSessionFiles (another
    // process, tests).
    static void flush();

    // Writes one session's messages, refreshes its record (time, project when given,
    // title when given and not empty, with its secrets masked), writes the index and
    // marks the session active. A save that would change none of these (messages, project
    // and title as stored) does nothing at all: the record keeps its time and the active
    // session stays what it is.
    void saveMessages(const QList<StoredChatMessage>& messages, const QUuid& sessionID,
                      const std::optional<QString>& projectPath = std::nullopt,
                      const std::optional<QString>& title = std::nullopt);
    // A new session without messages at the front of the index, its empty message file
    // written and the session marked active. Returns its record.
    ChatSessionRecord addEmptySession(const std::optional<QString>& projectPath, const QString& title);
    // The session's messages for a caller that opens the chat, as
    // ChatSessionFiles::readMessagesOrSetAside gives them, with the file's version when a
    // file was read whole. Any thread.
    struct StoredRead {
        QList<StoredChatMessage> messages;
        std::optional<quint64> version;
    };
    static StoredRead readStored(const QUuid& sessionID);
    // readStored() here; what the file held is remembered for the next save's check.
    QList<StoredChatMessage> loadMessages(const QUuid& sessionID);
    // What readStored() read elsewhere (on the pool), remembered the same way.
    void remember(const QUuid& sessionID, const StoredRead& read);
    void deleteSession(const QUuid& sessionID);
    void clearAllSessions();

    // The records of one project (Home for no path), newest first.
    QList<ChatSessionRecord> sessions(const std::optional<QString>& projectPath) const;

    void markActive(const QUuid& sessionID, const std::optional<QString>& projectPath = std::nullopt);
    std::optional<QUuid> lastActiveSessionID() const;
    std::optional<QString> lastActiveProjectPath() const;

    // The project key of a path: "" for no project, else the normalised folder.
    static QString normalizedProject(const std::optional<QString>& path);
    // A path that must never be reopened as a chat's project.
    static bool isErroneousRestoreProject(const QString& path);

    // Moves the sessions of missing or outside projects to Home; the number of changes.
    int pruneMissingProjectPaths();
    int pruneOutsideWorkspaceProjectPaths();

    // --- the restore choice ------------------------------------------------------
    std::optional<ChatSessionRecord> bestSessionToRestore(const std::optional<QString>& projectPath) const;
    std::optional<QString> bestProjectPathToRestore(const ChatSessionRecord& record,
                                                    const std::optional<QString>& workspaceProjectPath) const;
    std::optional<ChatSessionRecord> globalLatestSessionWithMessages() const;

    // --- the chats sidebar's lists -----------------------------------------------
    // Only the folders that have chats, Home last.
    QList<ChatProjectGroup> projectGroups() const;
    // Also every registered project without chats.
    QList<ChatProjectGroup> repositoryGroups() const;
    // The age of `date` in short form ("1s", "59m", "23h", "10d").
    static QString relativeTime(const QDateTime& date);
    static QString relativeTime(const QDateTime& date, const QDateTime& now);

Q_SIGNALS:
    void indexChanged();

private:
    // The first record with this identifier, or nullptr.
    const ChatSessionRecord* record(const QUuid& sessionID) const;
    static bool hasMessages(const ChatSessionRecord& record);
    // The session's file and record already hold exactly what this save would write.
    bool savesNothingNew(const QList<StoredChatMessage>& messages, const QUuid& sessionID,
                         const std::optional<QString>& projectPath, const std::optional<QString>& title) const;
    // What the session's file holds: remembered while nobody else wrote it, else read.
    std::optional<QList<StoredChatMessage>> storedMessages(const QUuid& sessionID) const;
    // Applies `change` to a copy of every record (it returns how many changes it made)
    // and, when anything changed, publishes and writes the index.
    int changeRecords(const std::function<int(ChatSessionRecord&)>& change);

    QList<ChatSessionRecord> m_index;
    // Counts the changes of the index, so that a read that began before one is not applied.
    quint64 m_indexChanges = 0;

    // What the message files of the chats saved or opened last hold, newest first, so that
    // a save need not read a long chat back to learn that it changes nothing. A few chats
    // only: the others are read when saved.
    struct StoredForm {
        QUuid sessionID;
        quint64 version = 0;
        QList<StoredChatMessage> messages;
    };
    static constexpr qsizetype kRememberedChats = 4;
    void rememberStored(const QUuid& sessionID, quint64 version, const QList<StoredChatMessage>& messages);
    QList<StoredForm> m_storedForms;
};
