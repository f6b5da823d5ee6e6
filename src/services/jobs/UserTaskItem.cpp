/*
 * Converts a to-do to and from the JSON object it is stored as. The two directions have to agree
 * on key names, raw words and the time unit, or saved items stop loading. Reading is all or
 * nothing: fromJson checks the types first, then converts each value, and returns an item only if
 * every conversion succeeded.
 */
#include "services/jobs/UserTaskItem.h"

#include "platform/DateCodec.h"

#include <QJsonValue>

namespace {

// Only the 36-character hyphenated form is an identifier; braces or a bare hex run are not.
std::optional<QUuid> userTaskIdFromText(const QString& text)
{
    if (text.size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    // QUuid::fromString reports failure as a null id, so a null result is accepted only if the
    // text itself spells that id.
    if (id.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

} // namespace

QJsonObject UserTaskItem::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("title"), title},
        {QStringLiteral("priority"), toRaw(priority)},
        {QStringLiteral("status"), toRaw(status)},
        {QStringLiteral("createdAt"), DateCodec::toReferenceSeconds(createdAt)},
    };
}

std::optional<UserTaskItem> UserTaskItem::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue title = object.value(QStringLiteral("title"));
    const QJsonValue priority = object.value(QStringLiteral("priority"));
    const QJsonValue status = object.value(QStringLiteral("status"));
    const QJsonValue createdAt = object.value(QStringLiteral("createdAt"));
    // Types are checked before converting, because QJsonValue turns a wrong type into an empty
    // string or 0, and 0 seconds would pass as a valid date in 2001. A missing key is undefined
    // and fails here too.
    if (!id.isString() || !title.isString() || !priority.isString() || !status.isString() || !createdAt.isDouble())
        return std::nullopt;
    const std::optional<QUuid> uuid = userTaskIdFromText(id.toString());
    const std::optional<UserTaskPriority> rank = userTaskPriorityFromRaw(priority.toString());
    const std::optional<UserTaskStatus> state = userTaskStatusFromRaw(status.toString());
    const QDateTime date = DateCodec::fromReferenceSeconds(createdAt.toDouble());
    if (!uuid || !rank || !state || !date.isValid())
        return std::nullopt;
    return UserTaskItem{*uuid, title.toString(), *rank, *state, date};
}
