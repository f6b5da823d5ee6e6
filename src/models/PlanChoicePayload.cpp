#include "models/PlanChoicePayload.h"

#include "models/RecordJson.h"

QJsonObject PlanChoicePayload::toJson() const
{
    QJsonArray optionArray;
    for (const PlanOption& option : options)
        optionArray.append(option.toJson());
    return {
        {QStringLiteral("requestID"), RecordJson::uuidText(requestID)},
        {QStringLiteral("prompt"), prompt},
        {QStringLiteral("options"), optionArray},
    };
}

std::optional<PlanChoicePayload> PlanChoicePayload::fromJson(const QJsonObject& json,
                                                             QString* error)
{
    RecordJson::Reader reader(json);
    PlanChoicePayload payload;
    payload.requestID = reader.uuid(QStringLiteral("requestID"));
    payload.prompt = reader.string(QStringLiteral("prompt"));
    const QJsonArray optionArray = reader.array(QStringLiteral("options"));
    for (qsizetype i = 0; i < optionArray.size() && reader.ok(); ++i) {
        QString optionError;
        const std::optional<PlanOption> option =
            optionArray[i].isObject() ? PlanOption::fromJson(optionArray[i].toObject(), &optionError)
                                      : std::nullopt;
        if (option)
            payload.options.append(*option);
        else
            reader.fail(QStringLiteral("option %1: %2")
                            .arg(i)
                            .arg(optionArray[i].isObject() ? optionError
                                                           : QStringLiteral("not an object")));
    }
    return reader.finish(payload, error);
}
