#include "services/tools/ArgumentsFittedToSchema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>
#include <algorithm>
#include <optional>

namespace ToolExecutor {

namespace {

// The one JSON value `text` holds, read as JSON reads it.
std::optional<QJsonValue> jsonValue(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + ']', &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

std::optional<QJsonValue> valueOfType(const QString& text, const QString& type)
{
    if (type == QLatin1String("boolean")) {
        if (text == QLatin1String("true") || text == QLatin1String("false"))
            return QJsonValue(text == QLatin1String("true"));
        return std::nullopt;
    }
    if (type == QLatin1String("integer")) {
        const QStringView digits = QStringView(text).sliced(text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0);
        const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
        if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), isDigit))
            return std::nullopt;
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        return ok ? std::optional<QJsonValue>(QJsonValue(value)) : std::nullopt;
    }
    if (type != QLatin1String("number") && type != QLatin1String("object") && type != QLatin1String("array"))
        return std::nullopt;
    const std::optional<QJsonValue> value = jsonValue(text);
    if (!value)
        return std::nullopt;
    const bool fits = (type == QLatin1String("number") && value->isDouble())
                      || (type == QLatin1String("object") && value->isObject())
                      || (type == QLatin1String("array") && value->isArray());
    return fits ? value : std::nullopt;
}

// The types a property's schema names; a text among them means the text is kept.
QStringList typesOf(const QJsonValue& type)
{
    if (type.isString())
        return {type.toString()};
    QStringList types;
    for (const QJsonValue item : type.toArray())
        types.append(item.toString());
    return types;
}

} // namespace

QJsonObject argumentsFittedToSchema(const QJsonObject& arguments, const QJsonObject& parametersSchema)
{
    const QJsonObject properties = parametersSchema.value(QLatin1String("properties")).toObject();
    QJsonObject fitted = arguments;
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        if (!it.value().isString())
            continue;
        const QStringList types = typesOf(properties.value(it.key()).toObject().value(QLatin1String("type")));
        if (types.contains(QLatin1String("string")))
            continue;
        for (const QString& type : types) {
            if (const std::optional<QJsonValue> value = valueOfType(it.value().toString(), type)) {
                fitted.insert(it.key(), *value);
                break;
            }
        }
    }
    return fitted;
}

} // namespace ToolExecutor
