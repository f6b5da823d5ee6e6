#pragma once

#include "services/chat/ChatSessionRecord.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QUuid>
#include <optional>

// The file steps of folding a pulled sync payload into this machine's chat history and
// missions. They only add and replace, never delete: an index record goes to the later
// "updatedAt" (a tie keeps the local one), a session or mission file is replaced unless
// the file on disk is larger. Blocking file work: the work pool; ChatSessionServerSync
// runs the rest of the merge on the main thread.
namespace ChatSyncMerge {

// The payload's "sessions_index" read as records; nothing when it is absent or not a
// list of objects (the whole key is refused). Elements without a UUID "id", a text
// "title" or a text "projectPath" are skipped; a missing "createdAt" is `now`, a missing
// "updatedAt" the createdAt in effect.
std::optional<QList<ChatSessionRecord>> remoteIndexOf(const QJsonValue& value, const QDateTime& now);

// The union by id, newest first (a stable sort): each remote record settled against the
// first local record of its id, then the local records the remote side lacks.
QList<ChatSessionRecord> mergedIndex(const QList<ChatSessionRecord>& remote, const QList<ChatSessionRecord>& local);

// Writes mergedIndex() to "index.json"; the number of records merged.
int writeMergedIndex(const QList<ChatSessionRecord>& remote, const QList<ChatSessionRecord>& local);

// "session_messages": each UUID key's message list goes to that session's file (named as
// the store names it) unless the file there is larger. A value that is no list of stored
// messages is skipped, so nothing unreadable ever replaces a chat.
void writeSessionFiles(const QJsonValue& sessionMessages);

// "missions": each project's mission text, decoded with its dates in seconds since 2001,
// goes to the project's mission file unless the file there is larger. A project outside
// the writable folders is skipped with an INFO line; a text that does not decode is
// skipped. A value of "missions" that is not an object of texts is refused whole.
void writeMissionFiles(const QJsonValue& missions);

} // namespace ChatSyncMerge
