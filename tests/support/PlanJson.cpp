#include "support/PlanJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString planJsonText(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString planJsonValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        QString number = QString::number(value.toDouble(), 'g', 15);
        if (!number.contains(QLatin1Char('.')) && !number.contains(QLatin1Char('e')))
            number += QStringLiteral(".0");
        return number;
    }
    case QMetaType::QString:
        return planJsonText(value.toString());
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QStringList members;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            members.append(planJsonText(it.key()) + QLatin1Char(':') + planJsonValue(it.value()));
        return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QStringList items;
        for (const QVariant& item : value.toList())
            items.append(planJsonValue(item));
        return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    default:
        return QStringLiteral("<") + QString::fromLatin1(value.typeName()) + QStringLiteral(">");
    }
}

} // namespace

QString planJson(const LocalIntentRouter::Plan& plan)
{
    QStringList steps;
    for (const LocalIntentRouter::Plan::Step& step : plan.steps)
        steps.append(QLatin1Char('[') + planJsonText(step.name) + QLatin1Char(',') + planJsonValue(step.args)
                     + QLatin1Char(']'));
    return QStringLiteral("{\"steps\":[") + steps.join(QLatin1Char(',')) + QStringLiteral("],\"summary\":")
        + planJsonText(plan.summary) + QLatin1Char('}');
}

QString planJson(const std::optional<LocalIntentRouter::Plan>& plan)
{
    return plan ? planJson(*plan) : QStringLiteral("none");
}

QString normalisedJson(QString expected, const QList<std::pair<QString, QString>>& placeholders)
{
    for (const auto& [key, value] : placeholders)
        expected.replace(QLatin1Char('$') + key, value);
    if (expected.trimmed() == QLatin1String("null"))
        return QStringLiteral("none");
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(expected.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return QStringLiteral("invalid JSON: ") + error.errorString() + QStringLiteral(": ") + expected;
    // JSON integers read back as integers and fractions as doubles, so the typed form of
    // planJson applies to the expectation unchanged.
    LocalIntentRouter::Plan plan;
    plan.summary = document.object().value(QStringLiteral("summary")).toString();
    for (const QJsonValue& step : document.object().value(QStringLiteral("steps")).toArray()) {
        const QJsonArray pair = step.toArray();
        plan.steps.append({pair.at(0).toString(), pair.at(1).toObject().toVariantMap()});
    }
    return planJson(plan);
}
