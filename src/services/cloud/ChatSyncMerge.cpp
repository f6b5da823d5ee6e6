/*
 * Folds a pulled payload into the local chat index, the session files and the mission files. The
 * index takes two steps: the JSON is first read into records, which are then settled against the
 * local list and written as one merged index. Session and mission files go key by key; each value
 * must decode before it may replace a file, and the byte length already on disk decides whether it
 * does. No state is kept here between calls: what the steps share is the disk, reached through the
 * stores.
 */
#include "services/cloud/ChatSyncMerge.h"

#include "platform/DateCodec.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/cloud/MissionSyncText.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/jobs/MissionManifestStore.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>

namespace {

// The stored number of a record's last change, exact as read.
double mergeUpdatedSeconds(const ChatSessionRecord& record)
{
    return DateCodec::writeReferenceSeconds(record.updatedAt, record.updatedAtAsStored);
}

// Both dates start as `now` and are overwritten only by JSON numbers, so a date sent as text
// counts as missing.
std::optional<ChatSessionRecord> mergeRemoteRecord(const QJsonObject& object, const QDateTime& now)
{
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue title = object.value(QStringLiteral("title"));
    const QJsonValue projectPath = object.value(QStringLiteral("projectPath"));
    if (!id.isString() || !title.isString() || !projectPath.isString())
        return std::nullopt;
    // Text that is no UUID parses to the null UUID, so this one test refuses malformed ids and the
    // all-zero id alike.
    const QUuid uuid = QUuid::fromString(id.toString());
    if (uuid.isNull())
        return std::nullopt;
    ChatSessionRecord record{uuid, projectPath.toString(), title.toString(), now, now};
    const QJsonValue created = object.value(QStringLiteral("createdAt"));
    if (created.isDouble()) {
        const DateCodec::StoredReferenceSeconds read = DateCodec::readReferenceSeconds(created.toDouble());
        record.createdAt = read.date;
        record.createdAtAsStored = read.exact;
    }
    const QJsonValue updated = object.value(QStringLiteral("updatedAt"));
    if (updated.isDouble()) {
        const DateCodec::StoredReferenceSeconds read = DateCodec::readReferenceSeconds(updated.toDouble());
        record.updatedAt = read.date;
        record.updatedAtAsStored = read.exact;
    } else {
        // The exact number is copied along with the date, so that mergeUpdatedSeconds() works from
        // the same pair as for createdAt. With neither date sent, the record counts as changed at
        // `now`.
        record.updatedAt = record.createdAt;
        record.updatedAtAsStored = record.createdAtAsStored;
    }
    return record;
}

// The file's length when it exists and reads; nothing otherwise (it counts as absent).
std::optional<qint64> mergeReadableLength(const QString& path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return qint64(file.readAll().size());
}

} // namespace

namespace ChatSyncMerge {

std::optional<QList<ChatSessionRecord>> remoteIndexOf(const QJsonValue& value, const QDateTime& now)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QList<ChatSessionRecord> records;
    records.reserve(array.size());
    for (const QJsonValue& element : array) {
        // The two kinds of bad element differ: a good object followed by one without a title gives
        // one record, a good object followed by the number 5 gives nothing at all.
        if (!element.isObject())
            return std::nullopt;
        if (auto record = mergeRemoteRecord(element.toObject(), now))
            records.append(std::move(*record));
    }
    return records;
}

QList<ChatSessionRecord> mergedIndex(const QList<ChatSessionRecord>& remote, const QList<ChatSessionRecord>& local)
{
    // The first local record of each id, found in one pass.
    QHash<QUuid, const ChatSessionRecord*> localById;
    localById.reserve(local.size());
    // insert() overwrites, so for a repeated id the pointer already held is put back. The pointers
    // lead into `local`, which must stay unchanged while the map is in use.
    for (const ChatSessionRecord& record : local)
        localById.insert(record.id, localById.value(record.id, &record));

    QList<ChatSessionRecord> merged;
    merged.reserve(remote.size() + local.size());
    QSet<QUuid> taken;
    for (const ChatSessionRecord& record : remote) {
        const ChatSessionRecord* mine = localById.value(record.id, nullptr);
        // Local 200 against remote 200 keeps the local record; local 200 against remote 201 takes
        // the remote one.
        merged.append(mine && mergeUpdatedSeconds(*mine) >= mergeUpdatedSeconds(record) ? *mine : record);
        taken.insert(record.id);
    }
    // Adding to `taken` here also leaves out a second local record of the same id, so the first
    // one stands for it, as in the map above.
    for (const ChatSessionRecord& record : local) {
        if (!taken.contains(record.id)) {
            merged.append(record);
            taken.insert(record.id);
        }
    }
    // Sorts by the same number that settled each pair. Records with equal times keep the order
    // they were appended in, the remote side's ids before the local-only ones.
    std::stable_sort(merged.begin(), merged.end(), [](const ChatSessionRecord& a, const ChatSessionRecord& b) {
        return mergeUpdatedSeconds(a) > mergeUpdatedSeconds(b);
    });
    return merged;
}

int writeMergedIndex(const QList<ChatSessionRecord>& remote, const QList<ChatSessionRecord>& local)
{
    const QList<ChatSessionRecord> merged = mergedIndex(remote, local);
    // A failed write leaves the file as it was; the reload then reads that.
    ChatSessionFiles::writeIndex(merged);
    // Counts what was merged, not what reached the disk.
    return int(merged.size());
}

// Keys are independent: a skipped one does not stop the rest, unlike in writeMissionFiles(), where
// one value of the wrong type refuses them all.
void writeSessionFiles(const QJsonValue& sessionMessages)
{
    if (!sessionMessages.isObject())
        return;
    // The lengths compared are those of the chats as saved: what waits to be written lands
    // first.
    ChatSessionFiles::flush();
    const QJsonObject sessions = sessionMessages.toObject();
    for (auto it = sessions.begin(); it != sessions.end(); ++it) {
        // Only a UUID names a file, so no key reaches outside the folder.
        const QUuid id = QUuid::fromString(it.key());
        if (id.isNull() || !it.value().isArray())
            continue;
        const QJsonArray messages = it.value().toArray();
        // The compact UTF-8 bytes serve twice: as input of the decode check and as the length set
        // against the file.
        const QByteArray content = QJsonDocument(messages).toJson(QJsonDocument::Compact);
        if (!ChatSessionFiles::decodeMessages(content))
            continue;
        const QString path = ChatSessionFiles::messageFilePath(id);
        const std::optional<qint64> existing = mergeReadableLength(path);
        // Only a strictly larger file stays: 500 bytes on disk hold against 499 pulled, but are
        // replaced by another 500. A file that cannot be opened has no length and does not block
        // the write.
        if (existing && *existing > content.size())
            continue;
        ChatSessionFiles::writeArray(path, messages);
    }
}

void writeMissionFiles(const QJsonValue& missions)
{
    if (!missions.isObject())
        return;
    const QJsonObject object = missions.toObject();
    // The types are checked in a pass of their own, so that a wrong value found late cannot leave
    // earlier missions already written.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return;
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString projectPath = it.key();
        const QString normalized = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectPath);
        const QString missionPath = MissionManifestStore::manifestPath(normalized);
        // The project folder and the mission file's own path are tested separately; passing one
        // test does not excuse the other.
        if (normalized.isEmpty() || !WorkspaceBoundaryGuard::pathMatchesAnyWritableRoot(normalized)
            || WorkspaceBoundaryGuard::isOutsideWorkspace(missionPath)) {
            StudioLog::info(QStringLiteral("Studio sync skipped the mission of %1: outside the writable folders")
                                .arg(projectPath));
            continue;
        }
        // The length is that of the pulled text in UTF-8 bytes, measured before decoding; save()
        // is then given the decoded manifest, not this text.
        const QByteArray text = it.value().toString().toUtf8();
        const std::optional<qint64> existing = mergeReadableLength(missionPath);
        if (existing && *existing > text.size())
            continue;
        const std::optional<MissionManifest> manifest = MissionSyncText::decode(it.value().toString());
        if (!manifest)
            continue;
        MissionManifestStore::save(projectPath, *manifest);
    }
}

} // namespace ChatSyncMerge
