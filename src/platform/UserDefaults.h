#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>

// Typed key-value settings kept in one JSON file, written whole and atomically with mode
// 0600 on every change. Keys are used verbatim. Reading a key as the wrong type gives
// "absent", never a converted value. Safe to use from any thread.
class UserDefaults {
public:
    explicit UserDefaults(QString filePath);

    // The process-wide instance ($XDG_CONFIG_HOME/DUZIVE/defaults.json).
    static UserDefaults& standard();
    // Tests point the standard instance at another file (and back with an empty path).
    static void setStandardFilePath(const QString& filePath);

    QString filePath() const;

    bool contains(const QString& key) const;
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qint64> integerValue(const QString& key) const;
    // An integer reads as a double too (as Foundation does); text does not.
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;
    std::optional<QJsonArray> arrayValue(const QString& key) const;
    std::optional<QJsonObject> dictionaryValue(const QString& key) const;
    std::optional<QStringList> stringListValue(const QString& key) const;

    // Convenience readers with a default for absent or wrongly typed values.
    bool boolOr(const QString& key, bool fallback) const;
    qint64 integerOr(const QString& key, qint64 fallback) const;
    double doubleOr(const QString& key, double fallback) const;
    QString stringOr(const QString& key, const QString& fallback = {}) const;

    void setBool(const QString& key, bool value);
    void setInteger(const QString& key, qint64 value);
    void setDouble(const QString& key, double value);
    void setString(const QString& key, const QString& value);
    void setData(const QString& key, const QByteArray& value);
    void setArray(const QString& key, const QJsonArray& value);
    void setDictionary(const QString& key, const QJsonObject& value);
    void setStringList(const QString& key, const QStringList& value);
    void remove(const QString& key);
    QStringList keys() const;

    // Re-reads the file (another process may have written it).
    void reload();

private:
    std::optional<QJsonObject> entry(const QString& key) const;
    void setEntry(const QString& key, const QString& type, const QJsonValue& value);
    void loadLocked();
    bool saveLocked();
    // Points this instance at another file and reads it (the standard instance in tests).
    void useFile(const QString& filePath);

    QString m_filePath;
    mutable std::mutex m_mutex;
    QJsonObject m_values; // key -> {"type": ..., "value": ...}
    // The file on disk could not be read; it is moved aside before the next write.
    bool m_fileDamaged = false;
};
