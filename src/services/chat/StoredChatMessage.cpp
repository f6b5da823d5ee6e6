#include "services/chat/StoredChatMessage.h"

#include "models/RecordJson.h"
#include "platform/DateCodec.h"

#include <QJsonArray>

namespace {

template <typename Value>
void insertIfPresent(QJsonObject& object, const QString& key, const std::optional<Value>& value)
{
    if (value)
        object.insert(key, *value);
}

// A missing key or a JSON null is no value; any other type than the expected one fails
// the message.
std::optional<QJsonValue> optionalOfType(const QJsonObject& object, const QString& key, QJsonValue::Type type,
                                         RecordJson::Reader& reader)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.type() != type) {
        reader.fail(QStringLiteral("key \"%1\" has the wrong type").arg(key));
        return std::nullopt;
    }
    return value;
}

QStringList stringList(const QString& key, RecordJson::Reader& reader)
{
    QStringList list;
    for (const QJsonValue& element : reader.array(key)) {
        if (!element.isString()) {
            reader.fail(QStringLiteral("key \"%1\" holds a value that is not a string").arg(key));
            return {};
        }
        list.append(element.toString());
    }
    return list;
}

} // namespace

QJsonObject StoredChatMessage::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), RecordJson::uuidText(id));
    object.insert(QStringLiteral("role"), role);
    object.insert(QStringLiteral("text"), text);
    object.insert(QStringLiteral("attachmentPaths"), QJsonArray::fromStringList(attachmentPaths));
    object.insert(QStringLiteral("date"), DateCodec::toReferenceSeconds(date));
    insertIfPresent(object, QStringLiteral("canvasPath"), canvasPath);
    insertIfPresent(object, QStringLiteral("mediaPath"), mediaPath);
    if (planChoice)
        object.insert(QStringLiteral("planChoice"), planChoice->toJson());
    insertIfPresent(object, QStringLiteral("planChoiceResolved"), planChoiceResolved);
    insertIfPresent(object, QStringLiteral("planChoiceSelectionLabel"), planChoiceSelectionLabel);
    insertIfPresent(object, QStringLiteral("workItemKind"), workItemKind);
    insertIfPresent(object, QStringLiteral("workItemLabel"), workItemLabel);
    insertIfPresent(object, QStringLiteral("workItemPath"), workItemPath);
    insertIfPresent(object, QStringLiteral("workItemDetail"), workItemDetail);
    return object;
}

std::optional<StoredChatMessage> StoredChatMessage::fromJson(const QJsonObject& object)
{
    RecordJson::Reader reader(object);
    StoredChatMessage message;
    message.id = reader.uuid(QStringLiteral("id"));
    message.role = reader.string(QStringLiteral("role"));
    message.text = reader.string(QStringLiteral("text"));
    message.attachmentPaths = stringList(QStringLiteral("attachmentPaths"), reader);
    message.date = DateCodec::fromReferenceSeconds(reader.number(QStringLiteral("date")));
    message.canvasPath = reader.optionalString(QStringLiteral("canvasPath"));
    message.mediaPath = reader.optionalString(QStringLiteral("mediaPath"));
    if (const auto plan = optionalOfType(object, QStringLiteral("planChoice"), QJsonValue::Object, reader)) {
        message.planChoice = PlanChoicePayload::fromJson(plan->toObject());
        if (!message.planChoice)
            reader.fail(QStringLiteral("key \"planChoice\" does not decode"));
    }
    if (const auto resolved = optionalOfType(object, QStringLiteral("planChoiceResolved"), QJsonValue::Bool, reader))
        message.planChoiceResolved = resolved->toBool();
    message.planChoiceSelectionLabel = reader.optionalString(QStringLiteral("planChoiceSelectionLabel"));
    message.workItemKind = reader.optionalString(QStringLiteral("workItemKind"));
    message.workItemLabel = reader.optionalString(QStringLiteral("workItemLabel"));
    message.workItemPath = reader.optionalString(QStringLiteral("workItemPath"));
    message.workItemDetail = reader.optionalString(QStringLiteral("workItemDetail"));
    if (!reader.ok())
        return std::nullopt;
    return message;
}
