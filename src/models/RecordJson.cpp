#include "models/RecordJson.h"

#include <cmath>
#include <limits>

namespace RecordJson {

QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(const QString& text)
{
    // The canonical 8-4-4-4-12 form only (QUuid::fromString also takes braces). Checked by
    // hand: every stored record and message carries an id, and a chat's restore reads
    // thousands of them.
    constexpr qsizetype kLength = 36;
    if (text.size() != kLength)
        return std::nullopt;
    for (qsizetype i = 0; i < kLength; ++i) {
        const char16_t c = text.at(i).unicode();
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (dash ? c != u'-' : !hex)
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

std::optional<int> integerValue(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (std::trunc(number) != number || number < double(std::numeric_limits<int>::min())
        || number > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(number);
}

void Reader::fail(const QString& message)
{
    if (m_error.isEmpty())
        m_error = message;
}

std::optional<QJsonValue> Reader::present(const QString& key) const
{
    const auto it = m_object.constFind(key);
    if (it == m_object.constEnd() || it->isNull())
        return std::nullopt;
    return *it;
}

std::optional<QJsonValue> Reader::required(const QString& key)
{
    std::optional<QJsonValue> value = present(key);
    if (!value)
        fail(QStringLiteral("missing key \"%1\"").arg(key));
    return value;
}

QString Reader::string(const QString& key)
{
    const std::optional<QJsonValue> value = required(key);
    if (value && !value->isString())
        fail(QStringLiteral("key \"%1\" is not a string").arg(key));
    return value ? value->toString() : QString();
}

QUuid Reader::uuid(const QString& key)
{
    const std::optional<QJsonValue> value = required(key);
    if (!value)
        return {};
    const std::optional<QUuid> id = parseUuid(value->toString());
    if (!value->isString() || !id) {
        fail(QStringLiteral("key \"%1\" is not a UUID").arg(key));
        return {};
    }
    return *id;
}

double Reader::number(const QString& key)
{
    const std::optional<QJsonValue> value = required(key);
    if (value && !value->isDouble())
        fail(QStringLiteral("key \"%1\" is not a number").arg(key));
    return value ? value->toDouble() : 0.0;
}

int Reader::integer(const QString& key)
{
    const std::optional<QJsonValue> value = required(key);
    if (!value)
        return 0;
    const std::optional<int> number = integerValue(*value);
    if (!number)
        fail(QStringLiteral("key \"%1\" is not an integer").arg(key));
    return number.value_or(0);
}

bool Reader::boolean(const QString& key)
{
    const std::optional<QJsonValue> value = required(key);
    if (value && !value->isBool())
        fail(QStringLiteral("key \"%1\" is not a Boolean").arg(key));
    return value && value->toBool();
}

QJsonArray Reader::array(const QString& key)
{
    const std::optional<QJsonValue> value = required(key);
    if (value && !value->isArray())
        fail(QStringLiteral("key \"%1\" is not an array").arg(key));
    return value ? value->toArray() : QJsonArray();
}

std::optional<QString> Reader::optionalString(const QString& key)
{
    const std::optional<QJsonValue> value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isString()) {
        fail(QStringLiteral("key \"%1\" is not a string").arg(key));
        return std::nullopt;
    }
    return value->toString();
}

std::optional<int> Reader::optionalInteger(const QString& key)
{
    const std::optional<QJsonValue> value = present(key);
    if (!value)
        return std::nullopt;
    const std::optional<int> number = integerValue(*value);
    if (!number)
        fail(QStringLiteral("key \"%1\" is not an integer").arg(key));
    return number;
}

std::optional<bool> Reader::optionalBoolean(const QString& key)
{
    const std::optional<QJsonValue> value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isBool()) {
        fail(QStringLiteral("key \"%1\" is not a Boolean").arg(key));
        return std::nullopt;
    }
    return value->toBool();
}

std::optional<QJsonObject> Reader::optionalObject(const QString& key)
{
    const std::optional<QJsonValue> value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isObject()) {
        fail(QStringLiteral("key \"%1\" is not an object").arg(key));
        return std::nullopt;
    }
    return value->toObject();
}

QStringList Reader::stringList(const QString& key)
{
    QStringList list;
    for (const QJsonValue& element : array(key)) {
        if (!element.isString()) {
            fail(QStringLiteral("key \"%1\" holds a value that is not a string").arg(key));
            return {};
        }
        list.append(element.toString());
    }
    return list;
}

} // namespace RecordJson
