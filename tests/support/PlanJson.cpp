#include "support/PlanJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QString planJson(const std::optional<LocalIntentRouter::Plan>& plan)
{
    if (!plan)
        return QStringLiteral("null");
    QJsonArray steps;
    for (const LocalIntentRouter::Plan::Step& step : plan->steps)
        steps.append(QJsonObject{{QStringLiteral("name"), step.name},
                                 {QStringLiteral("args"), QJsonObject::fromVariantMap(step.args)}});
    const QJsonObject object{{QStringLiteral("steps"), steps}, {QStringLiteral("summary"), plan->summary}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString normalizedPlanJson(const QString& json)
{
    if (json.trimmed() == QLatin1String("null"))
        return QStringLiteral("null");
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return json;
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}
