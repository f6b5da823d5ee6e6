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
    object.insert(QStringLiteral("createdAt"), DateCodec::toReferenceSeconds(createdAt));
    object.insert(QStringLiteral("updatedAt"), DateCodec::toReferenceSeconds(updatedAt));
    return object;
}

std::optional<ChatSessionRecord> ChatSessionRecord::fromJson(const QJsonObject& object)
{
    RecordJson::Reader reader(object);
    ChatSessionRecord record;
    record.id = reader.uuid(QStringLiteral("id"));
    record.projectPath = reader.string(QStringLiteral("projectPath"));
    record.title = reader.string(QStringLiteral("title"));
    record.createdAt = DateCodec::fromReferenceSeconds(reader.number(QStringLiteral("createdAt")));
    record.updatedAt = DateCodec::fromReferenceSeconds(reader.number(QStringLiteral("updatedAt")));
    if (!reader.ok())
        return std::nullopt;
    return record;
}

QList<ChatSessionRecord> ChatSessionRecord::newestFirst(QList<ChatSessionRecord> records)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const ChatSessionRecord& a, const ChatSessionRecord& b) {
                         return a.updatedAt > b.updatedAt;
                     });
    return records;
}
