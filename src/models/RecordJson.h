#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>
#include <tl/expected.hpp>

// The JSON forms of the shared records: identifiers as upper-case canonical UUID text,
// absent optionals left out when writing, and on reading a missing or null optional
// meaning "no value" while a missing or mistyped required key fails the record.
namespace RecordJson {

QString uuidText(const QUuid& id);
// The canonical 36-character form in any letter case; anything else gives nothing.
std::optional<QUuid> parseUuid(const QString& text);

// Reads the keys of one object and remembers the first problem.
class Reader {
public:
    explicit Reader(const QJsonObject& object) : m_object(object) {}

    bool ok() const { return m_error.isEmpty(); }
    // The first problem, naming the key ("missing key \"id\"").
    QString error() const { return m_error; }
    void fail(const QString& message);

    QString string(const QString& key);
    QUuid uuid(const QString& key);
    double number(const QString& key);
    int integer(const QString& key);
    bool boolean(const QString& key);
    QJsonArray array(const QString& key);

    std::optional<QString> optionalString(const QString& key);
    std::optional<int> optionalInteger(const QString& key);
    std::optional<bool> optionalBoolean(const QString& key);
    std::optional<QJsonObject> optionalObject(const QString& key);
    // A required array whose every element is a string.
    QStringList stringList(const QString& key);

    // Sets `error` (when given) from this reader and returns `value` only when ok.
    template <typename Record>
    std::optional<Record> finish(Record value, QString* error) const
    {
        if (error)
            *error = m_error;
        if (!ok())
            return std::nullopt;
        return value;
    }

    // `value` when this reader is ok, else its first problem.
    template <typename Record>
    tl::expected<Record, QString> result(Record value) const
    {
        if (!ok())
            return tl::unexpected(m_error);
        return value;
    }

private:
    // The value, or nothing when the key is missing or null.
    std::optional<QJsonValue> present(const QString& key) const;
    std::optional<QJsonValue> required(const QString& key);

    QJsonObject m_object;
    QString m_error;
};

// Writes `value` under `key` when there is one; an absent optional leaves the key out.
template <typename Value>
void insertIfPresent(QJsonObject& json, const QString& key, const std::optional<Value>& value)
{
    if (value)
        json.insert(key, *value);
}

// A JSON number that holds a whole number in the range of int.
std::optional<int> integerValue(const QJsonValue& value);

} // namespace RecordJson
