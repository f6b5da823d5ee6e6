#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

#include "services/chat/ChatSessionRecord.h"
#include "services/chat/StoredChatMessage.h"

// The folder of the chat history and its two file formats: "index.json" (the session
// records) and one "<UUID>.json" message file per session. Every file is written whole
// and atomically (a temporary file in the same folder, then a rename), so a reader - or
// a process killed in the middle of a save - sees either the old or the new content.
//
// The main thread saves through the queue functions: one writer for the folder writes the
// files on the pool, in the order saved, a newer save of a file replacing an older one that
// still waits. Every read function here sees what was saved, written yet or not; code that
// reads the files in another way (another process, a length on disk) calls flush() first.
namespace ChatSessionFiles {

inline constexpr const char* kFolderName = "chat-sessions";
inline constexpr const char* kIndexFileName = "index.json";

// The "chat-sessions" folder in the application-support folder, created (with its
// parents) on every call; a failure to create it is ignored.
QString baseDir();
QString indexPath();
QString messageFilePath(const QUuid& sessionID);
// The identifier named by a message file name ("<UUID>.json", upper case), or nothing.
std::optional<QUuid> sessionIdFromFileName(const QString& fileName);

// Compact JSON, written atomically now, on the calling thread (never the main thread),
// in place of the older saves of the same file still waiting. False when the file could
// not be written.
bool writeArray(const QString& path, const QJsonArray& array);
bool writeIndex(const QList<ChatSessionRecord>& records);
bool writeMessages(const QUuid& sessionID, const QList<StoredChatMessage>& messages);

// The same files saved for the pool to write, in the order asked; the removal of a message
// file waits its turn like a write. The message saves return the file's version after them.
void queueIndex(const QList<ChatSessionRecord>& records);
quint64 queueMessages(const QUuid& sessionID, const QList<StoredChatMessage>& messages);
void queueRemoval(const QUuid& sessionID);
// How many times the session's message file was saved or removed in this process: what
// was read or saved at one version is what the file holds while the version stays.
quint64 messagesVersion(const QUuid& sessionID);
// Returns once every save asked so far is on disk. Blocks.
void flush();

struct IndexRead {
    enum class State { Missing, Loaded, Damaged };
    State state = State::Missing;
    QList<ChatSessionRecord> records; // only when Loaded
    QByteArray bytes;                 // what was read, also when Damaged
};
// "index.json" decoded as one array of complete records; any failure is Damaged. A
// damaged file stays in place: the store keeps a copy of it and then replaces it with
// the rebuilt index in one step, so no moment exists without an index.
IndexRead readIndex();

std::optional<QList<StoredChatMessage>> decodeMessages(const QByteArray& bytes);
// The session's message file, decoded whole; nothing when it is missing or any
// message fails to decode.
std::optional<QList<StoredChatMessage>> readMessages(const QUuid& sessionID);

// The session's messages for a caller that goes on to save the session: a missing file
// is an empty chat; a file that is there but does not read or decode is moved aside
// first (and logged), so that the next save cannot destroy what it still holds.
QList<StoredChatMessage> readMessagesOrSetAside(const QUuid& sessionID);

// The file exists, can be read and is longer than 2 bytes ("[]"). Only the length is
// looked at: the file is not decoded.
bool hasMessages(const QUuid& sessionID);

} // namespace ChatSessionFiles
