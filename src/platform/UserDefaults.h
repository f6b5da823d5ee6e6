#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>

// Typed key-value settings kept in one JSON file (mode 0600). Keys are used verbatim.
// Reading a key as the wrong type gives "absent", never a converted value. Safe to use
// from any thread.
//
// A change is in memory at once; the file follows shortly after, written whole and
// atomically on the work pool, so a burst of changes (a slider, typing) costs one
// write instead of one per change and never an fsync on the main thread. flush()
// writes now: at shutdown, and before another process must read the file. The object
// belongs to the main thread: its timer runs there and changed() is emitted there,
// whichever thread made the change.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    explicit UserDefaults(QString filePath, QObject* parent = nullptr);
    // Writes what is still pending.
    ~UserDefaults() override;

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

    // Re-reads the file (another process may have written it), after writing what is
    // still pending here: the later whole-file write wins.
    void reload();

    // Writes pending changes now, on the calling thread. False when the file could not
    // be written (the changes stay pending and in memory).
    bool flush();
    // How long a change waits for the ones that follow it before the file is written.
    static constexpr int kWriteDelayMs = 200;
    // Whole-file writes made so far (diagnostics and tests).
    quint64 writeCount() const;

Q_SIGNALS:
    // A key was set or removed (also by reload() when its stored entry differs).
    void changed(const QString& key);

private:
    struct Store;

    std::optional<QJsonObject> entry(const QString& key) const;
    void setEntry(const QString& key, const QString& type, const QJsonValue& value);
    void scheduleWrite();
    void announce(const QStringList& keys);
    // Points this instance at another file and reads it (the standard instance in tests).
    void useFile(const QString& filePath);

    std::shared_ptr<Store> m_store; // shared with writes still queued on the pool
};
