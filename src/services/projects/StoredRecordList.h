#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QList>
#include <optional>

// Decodes a stored JSON array of records (`Record::fromJson`). One damaged entry
// discards the whole list, as the stored lists always have: a half-read list would be
// saved back over the good one.
template <typename Record>
std::optional<QList<Record>> decodeStoredRecordList(const QByteArray& data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<Record> records;
    for (const QJsonValue& value : document.array()) {
        const auto record = value.isObject() ? Record::fromJson(value.toObject()) : std::nullopt;
        if (!record)
            return std::nullopt;
        records.append(*record);
    }
    return records;
}
