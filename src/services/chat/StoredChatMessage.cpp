/*
 * Converts a chat message to and from the JSON object kept in a session file. toJson() and
 * fromJson() mirror each other key by key, so a field has to be added to both to survive a round
 * trip. Reading collects failures in one reader and judges them at the end, so a message is
 * returned whole or not at all.
 */
#include "services/chat/StoredChatMessage.h"

#include "models/RecordJson.h"
#include "platform/DateCodec.h"


// StoredChatMessageWriter calls this only for messages with an optional field set and writes the
// rest itself. A new optional field must therefore also join its hasOnlyCommonKeys test, or it
// would be left out there.
QJsonObject StoredChatMessage::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), RecordJson::uuidText(id));
    object.insert(QStringLiteral("role"), role);
    object.insert(QStringLiteral("text"), text);
    object.insert(QStringLiteral("attachmentPaths"), QJsonArray::fromStringList(attachmentPaths));
    // Both values go in, so a date that cannot reproduce its stored number is written from
    // dateAsStored instead.
    object.insert(QStringLiteral("date"), DateCodec::writeReferenceSeconds(date, dateAsStored));
    RecordJson::insertIfPresent(object, QStringLiteral("canvasPath"), canvasPath);
    RecordJson::insertIfPresent(object, QStringLiteral("mediaPath"), mediaPath);
    if (planChoice)
        object.insert(QStringLiteral("planChoice"), planChoice->toJson());
    RecordJson::insertIfPresent(object, QStringLiteral("planChoiceResolved"), planChoiceResolved);
    RecordJson::insertIfPresent(object, QStringLiteral("planChoiceSelectionLabel"), planChoiceSelectionLabel);
    RecordJson::insertIfPresent(object, QStringLiteral("workItemKind"), workItemKind);
    RecordJson::insertIfPresent(object, QStringLiteral("workItemLabel"), workItemLabel);
    RecordJson::insertIfPresent(object, QStringLiteral("workItemPath"), workItemPath);
    RecordJson::insertIfPresent(object, QStringLiteral("workItemDetail"), workItemDetail);
    RecordJson::insertIfPresent(object, QStringLiteral("appWritten"), appWritten);
    RecordJson::insertIfPresent(object, QStringLiteral("failure"), failure);
    if (jobID)
        object.insert(QStringLiteral("jobID"), RecordJson::uuidText(*jobID));
    return object;
}

std::optional<StoredChatMessage> StoredChatMessage::fromJson(const QJsonObject& object)
{
    // Remembers whether any read went wrong; until ok() is asked below, the values in message are
    // provisional.
    RecordJson::Reader reader(object);
    StoredChatMessage message;
    message.id = reader.uuid(QStringLiteral("id"));
    message.role = reader.string(QStringLiteral("role"));
    message.text = reader.string(QStringLiteral("text"));
    message.attachmentPaths = reader.stringList(QStringLiteral("attachmentPaths"));
    const auto date = DateCodec::readReferenceSeconds(reader.number(QStringLiteral("date")));
    message.date = date.date;
    // Kept beside the date so that toJson() can write the same number back.
    message.dateAsStored = date.exact;
    message.canvasPath = reader.optionalString(QStringLiteral("canvasPath"));
    message.mediaPath = reader.optionalString(QStringLiteral("mediaPath"));
    if (const auto plan = reader.optionalObject(QStringLiteral("planChoice"))) {
        message.planChoice = PlanChoicePayload::fromJson(*plan);
        // The object was present but its content was refused. Without passing that on, the message
        // would load as though it had no plan, and the next save would drop it.
        if (!message.planChoice)
            reader.fail(QStringLiteral("key \"planChoice\" does not decode"));
    }
    message.planChoiceResolved = reader.optionalBoolean(QStringLiteral("planChoiceResolved"));
    message.planChoiceSelectionLabel = reader.optionalString(QStringLiteral("planChoiceSelectionLabel"));
    message.workItemKind = reader.optionalString(QStringLiteral("workItemKind"));
    message.workItemLabel = reader.optionalString(QStringLiteral("workItemLabel"));
    message.workItemPath = reader.optionalString(QStringLiteral("workItemPath"));
    message.workItemDetail = reader.optionalString(QStringLiteral("workItemDetail"));
    message.appWritten = reader.optionalBoolean(QStringLiteral("appWritten"));
    message.failure = reader.optionalString(QStringLiteral("failure"));
    // A job identifier that does not read costs the row its link, never the chat its file.
    if (const std::optional<QString> job = reader.optionalString(QStringLiteral("jobID")))
        message.jobID = RecordJson::parseUuid(*job);
    // Has to follow the last read, since a wrong type in any key, optional ones included, rejects
    // the message.
    if (!reader.ok())
        return std::nullopt;
    return message;
}
