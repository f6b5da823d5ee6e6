#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// Reading the optional members of stored JSON records.
namespace JsonFields {

// An optional text member: missing or null leaves `out` as it is and succeeds; a text
// is stored in `out`; any other JSON type fails (the record does not decode).
inline bool readOptionalText(const QJsonObject& object, const char* key, std::optional<QString>& out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

} // namespace JsonFields
