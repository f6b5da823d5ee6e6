/*
 * Brings actual and expected plans to the same compact text, so that comparing two strings
 * compares the plans.
 */
#include "support/PlanJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

std::string planJson(const std::optional<LocalIntentRouter::Plan>& plan)
{
    if (!plan)
        return "null";
    QJsonArray steps;
    // Steps form an array, so their order counts in a comparison, unlike the order of argument
    // keys.
    for (const LocalIntentRouter::Plan::Step& step : plan->steps)
        steps.append(QJsonArray{step.name, QJsonObject::fromVariantMap(step.args)});
    const QJsonObject object{{QStringLiteral("steps"), steps}, {QStringLiteral("summary"), plan->summary}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::string normalisedJson(QString expected, const QList<std::pair<QString, QString>>& placeholders)
{
    // Plain text replacement, in list order: a key "A" also matches the start of "$AB", so the
    // longer key has to come first.
    for (const auto& [key, value] : placeholders)
        expected.replace(QLatin1Char('$') + key, value);
    const QByteArray bytes = expected.toUtf8();
    // Handled apart because a QJsonDocument holds an object or an array at its top level, not a
    // bare null.
    if (bytes.trimmed() == "null")
        return "null";
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return "invalid JSON: " + error.errorString().toStdString() + ": " + bytes.toStdString();
    return document.toJson(QJsonDocument::Compact).toStdString();
}
