/*
 * Turns a session record into its JSON object for the index and back, and sorts records by last
 * update. Reading keeps an as-stored form beside each date, and writing hands both to the date
 * codec.
 */
#include "services/chat/ChatSessionRecord.h"

#include "platform/DateCodec.h"
#include "models/RecordJson.h"

#include <algorithm>

QJsonObject ChatSessionRecord::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), RecordJson::uuidText(id));
    object.insert(QStringLiteral("projectPath"), projectPath);
    object.insert(QStringLiteral("title"), title);
    object.insert(QStringLiteral("createdAt"), DateCodec::writeReferenceSeconds(createdAt, createdAtAsStored));
    object.insert(QStringLiteral("updatedAt"), DateCodec::writeReferenceSeconds(updatedAt, updatedAtAsStored));
    return object;
}

std::optional<ChatSessionRecord> ChatSessionRecord::fromJson(const QJsonObject& object)
{
    RecordJson::Reader reader(object);
    ChatSessionRecord record;
    record.id = reader.uuid(QStringLiteral("id"));
    record.projectPath = reader.string(QStringLiteral("projectPath"));
    record.title = reader.string(QStringLiteral("title"));
    const auto createdAt = DateCodec::readReferenceSeconds(reader.number(QStringLiteral("createdAt")));
    const auto updatedAt = DateCodec::readReferenceSeconds(reader.number(QStringLiteral("updatedAt")));
    record.createdAt = createdAt.date;
    record.createdAtAsStored = createdAt.exact;
    record.updatedAt = updatedAt.date;
    record.updatedAtAsStored = updatedAt.exact;
    // Asked once, after all five reads, so one bad key rejects the whole record, and with it the
    // index that ChatSessionFiles is decoding.
    if (!reader.ok())
        return std::nullopt;
    return record;
}

QList<ChatSessionRecord> ChatSessionRecord::newestFirst(QList<ChatSessionRecord> records)
{
    // Stable, so records with equal times keep their given order: times 5, 9, 5 become 9, first 5,
    // second 5. The comparison must stay strict, as the sort requires.
    std::stable_sort(records.begin(), records.end(),
                     [](const ChatSessionRecord& a, const ChatSessionRecord& b) {
                         return a.updatedAt > b.updatedAt;
                     });
    return records;
}
