#include "models/PlanOption.h"

#include "models/RecordJson.h"

QJsonObject PlanOption::toJson() const
{
    return {
        {QStringLiteral("id"), RecordJson::uuidText(id)},
        {QStringLiteral("index"), index},
        {QStringLiteral("title"), title},
        {QStringLiteral("body"), body},
    };
}

std::optional<PlanOption> PlanOption::fromJson(const QJsonObject& json, QString* error)
{
    RecordJson::Reader reader(json);
    PlanOption option;
    option.id = reader.uuid(QStringLiteral("id"));
    option.index = reader.integer(QStringLiteral("index"));
    option.title = reader.string(QStringLiteral("title"));
    option.body = reader.string(QStringLiteral("body"));
    return reader.finish(option, error);
}
