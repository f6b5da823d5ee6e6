/*
 * Holds typed settings in memory as one JSON object and saves them to a file a little later. A
 * getter copies the key's entry under a lock and checks its stored type; a setter replaces the
 * entry, schedules a write and announces the key. The first change of a burst starts a timer on
 * the object's thread, which hands the write to the worker pool, while flush() writes on the
 * calling thread. Where both mutexes are needed, writeMutex is taken before mutex, and signals go
 * out after both are released.
 */
#include "platform/UserDefaults.h"

#include "platform/JsonFile.h"
#include "platform/PlatformPaths.h"
#include "platform/WorkPool.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QtGlobal>
#include <cmath>
#include <limits>

// Stored form: {"<key>": {"type": "<type>", "value": <value>}}, so that a value reads
// back as the type it was written with. Data is kept as base64 text; a double that JSON
// cannot hold (NaN, infinity) is kept as text.
namespace {

// These names are part of the file format: after a change to one of them, entries already on disk
// would read as absent.
const QString kType = QStringLiteral("type");
const QString kValue = QStringLiteral("value");
const QString kBool = QStringLiteral("bool");
const QString kInt = QStringLiteral("int");
const QString kDouble = QStringLiteral("double");
const QString kString = QStringLiteral("string");
const QString kData = QStringLiteral("data");
const QString kArray = QStringLiteral("array");
const QString kDictionary = QStringLiteral("dictionary");

QString defaultStandardPath()
{
    return PlatformPaths::config() + QStringLiteral("/defaults.json");
}

// The text form also makes NaN comparable: "nan" equals "nan", so setEntry() sees a second NaN as
// no change, whereas NaN as a number never equals itself.
QJsonValue encodeDouble(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    return value;
}

std::optional<double> decodeDouble(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    // toString() gives an empty string for a value that is not text, which matches none of the
    // three words and so ends as nothing.
    const QString text = value.toString();
    if (text == QLatin1String("nan"))
        return std::numeric_limits<double>::quiet_NaN();
    if (text == QLatin1String("inf"))
        return std::numeric_limits<double>::infinity();
    if (text == QLatin1String("-inf"))
        return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

} // namespace

// What the pool's writes share with the object: they may still be queued when a test's
// instance goes away, so they hold the state, not the object.
struct UserDefaults::Store {
    mutable std::mutex mutex; // guards the members below
    QString filePath;
    QJsonObject values; // key -> {"type": ..., "value": ...}
    // True while values holds changes that no write has picked up yet, or whose write failed.
    bool dirty = false;
    // True from the first change of a burst until its timer fires, so that a burst starts one
    // timer.
    bool writeScheduled = false;
    quint64 writes = 0;
    // One write at a time, so that an older snapshot never lands after a newer one.
    std::mutex writeMutex;

    // With writeMutex held.
    bool writePendingLocked()
    {
        QString path;
        QJsonObject snapshot;
        {
            std::lock_guard lock(mutex);
            // An earlier write or a flush may have saved everything already. That counts as
            // success but not as a write, so writes stays as it is.
            if (!dirty)
                return true;
            path = filePath;
            // A shared copy: the text is made outside the lock, which the main thread's
            // every read of a setting takes (it waited on a worker writing the file).
            snapshot = values;
            // Cleared together with taking the snapshot: a change made while the file is being
            // written sets it again and is not lost.
            dirty = false;
        }
        const QByteArray bytes = QJsonDocument(snapshot).toJson(QJsonDocument::Indented);
        const tl::expected<void, QString> written = JsonFile::write(path, bytes, JsonFile::Mode::Private);
        std::lock_guard lock(mutex);
        if (!written) {
            qWarning("UserDefaults: cannot write %s: %s", qPrintable(path), qPrintable(written.error()));
            // The changes are still unsaved, so the next write, from a later change or a flush,
            // tries again. This holds only while the path is the one that failed.
            if (filePath == path)
                dirty = true;
            return false;
        }
        ++writes;
        return true;
    }

    bool writePending()
    {
        std::lock_guard guard(writeMutex);
        return writePendingLocked();
    }
};

namespace {

// Entries of an unknown shape are kept as they are (and read as absent), so a newer or
// hand-edited file loses nothing when this version writes it. A damaged file has been
// set aside by the reader: starting empty cannot overwrite it.
QJsonObject loadValues(const QString& path)
{
    const JsonFile::ReadResult read = JsonFile::read(path, JsonFile::Shape::Object);
    return read.loaded() ? read.document.object() : QJsonObject();
}

// Keys that were removed, changed or added, each once. From {a: 1, b: 2} to {b: 3, c: 4} the first
// loop finds a and b, the second adds c.
QStringList differingKeys(const QJsonObject& before, const QJsonObject& after)
{
    QStringList keys;
    for (auto it = before.begin(); it != before.end(); ++it) {
        // A key missing from after gives an undefined value, which differs from any stored one, so
        // removed keys are caught here too.
        if (after.value(it.key()) != it.value())
            keys << it.key();
    }
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (!before.contains(it.key()))
            keys << it.key();
    }
    return keys;
}

} // namespace

UserDefaults::UserDefaults(QString filePath, QObject* parent)
    : QObject(parent)
    , m_store(std::make_shared<Store>())
{
    m_store->filePath = std::move(filePath);
    m_store->values = loadValues(m_store->filePath);
}

UserDefaults::~UserDefaults()
{
    // A timer still waiting is dropped with the object, so this is what saves the last changes. It
    // blocks until a write already running on the pool has finished.
    flush();
}

UserDefaults& UserDefaults::standard()
{
    // The static initialiser runs once even when several threads come first together. The instance
    // is never deleted, so the exit handler can still use it.
    static UserDefaults* instance = [] {
        auto* created = new UserDefaults(defaultStandardPath());
        // First used on a worker: its timer and signals still belong to the main thread.
        if (QCoreApplication* app = QCoreApplication::instance(); app && created->thread() != app->thread())
            created->moveToThread(app->thread());
        // Pending changes reach the disk when the process ends normally.
        std::atexit([] { instance->flush(); });
        return created;
    }();
    return *instance;
}

void UserDefaults::setStandardFilePath(const QString& filePath)
{
    // The shared instance is kept and only its file changes, so references and signal connections
    // to it stay valid.
    standard().useFile(filePath.isEmpty() ? defaultStandardPath() : filePath);
}

void UserDefaults::useFile(const QString& filePath)
{
    QStringList changedKeys;
    {
        // Held for the whole switch, so that no pool write runs between saving to the old file and
        // taking over the new one.
        std::lock_guard guard(m_store->writeMutex);
        // Must come before the path changes, or the old file's pending values would not be written
        // to it.
        m_store->writePendingLocked();
        const QJsonObject loaded = loadValues(filePath);
        std::lock_guard lock(m_store->mutex);
        changedKeys = differingKeys(m_store->values, loaded);
        m_store->filePath = filePath;
        m_store->values = loaded;
        m_store->dirty = false;
    }
    // Called after the locks are released: a slot that reads a setting here takes mutex again,
    // which would deadlock.
    announce(changedKeys);
}

QString UserDefaults::filePath() const
{
    std::lock_guard lock(m_store->mutex);
    return m_store->filePath;
}

bool UserDefaults::contains(const QString& key) const
{
    std::lock_guard lock(m_store->mutex);
    // True for an entry of an unknown shape as well, although the typed getters give nothing for
    // it.
    return m_store->values.contains(key);
}

std::optional<QJsonObject> UserDefaults::entry(const QString& key) const
{
    std::lock_guard lock(m_store->mutex);
    // A missing key gives an undefined value, which is not an object, so absent and malformed
    // entries take the same way out.
    const QJsonValue stored = m_store->values.value(key);
    if (!stored.isObject())
        return std::nullopt;
    return stored.toObject();
}

std::optional<bool> UserDefaults::boolValue(const QString& key) const
{
    const auto e = entry(key);
    if (!e || e->value(kType).toString() != kBool || !e->value(kValue).isBool())
        return std::nullopt;
    return e->value(kValue).toBool();
}

namespace {

// A hand-edited 3.5 under an integer key is not an integer.
std::optional<qint64> storedInteger(const std::optional<QJsonObject>& e)
{
    if (!e || e->value(kType).toString() != kInt)
        return std::nullopt;
    const QJsonValue value = e->value(kValue);
    constexpr qint64 kNotWhole = std::numeric_limits<qint64>::min();
    const qint64 integer = value.toInteger(kNotWhole);
    // toInteger() returns the marker both for a value that is not whole and for a genuine minimum.
    // Comparing as double tells them apart: 3.5 differs from the marker and is refused, while a
    // stored minimum equals it and is returned.
    if (integer == kNotWhole && value.toDouble() != double(kNotWhole))
        return std::nullopt;
    return integer;
}

} // namespace

std::optional<qint64> UserDefaults::integerValue(const QString& key) const
{
    return storedInteger(entry(key));
}

std::optional<double> UserDefaults::doubleValue(const QString& key) const
{
    const auto e = entry(key);
    if (!e)
        return std::nullopt;
    // A whole number stored as an integer can be read as a double, so 5 gives 5.0. The reverse
    // does not hold: integerValue() refuses an entry of type double.
    if (const auto integer = storedInteger(e))
        return double(*integer);
    if (e->value(kType).toString() != kDouble)
        return std::nullopt;
    return decodeDouble(e->value(kValue));
}

std::optional<QString> UserDefaults::stringValue(const QString& key) const
{
    const auto e = entry(key);
    if (!e || e->value(kType).toString() != kString || !e->value(kValue).isString())
        return std::nullopt;
    return e->value(kValue).toString();
}

std::optional<QByteArray> UserDefaults::dataValue(const QString& key) const
{
    const auto e = entry(key);
    if (!e || e->value(kType).toString() != kData || !e->value(kValue).isString())
        return std::nullopt;
    // Decoding stops at the first invalid character and gives nothing, rather than the bytes that
    // happened to decode.
    const auto decoded = QByteArray::fromBase64Encoding(e->value(kValue).toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

std::optional<QJsonArray> UserDefaults::arrayValue(const QString& key) const
{
    const auto e = entry(key);
    if (!e || e->value(kType).toString() != kArray || !e->value(kValue).isArray())
        return std::nullopt;
    return e->value(kValue).toArray();
}

std::optional<QJsonObject> UserDefaults::dictionaryValue(const QString& key) const
{
    const auto e = entry(key);
    if (!e || e->value(kType).toString() != kDictionary || !e->value(kValue).isObject())
        return std::nullopt;
    return e->value(kValue).toObject();
}

std::optional<QStringList> UserDefaults::stringListValue(const QString& key) const
{
    const auto array = arrayValue(key);
    if (!array)
        return std::nullopt;
    QStringList list;
    list.reserve(array->size());
    for (const QJsonValue& item : *array) {
        // One item that is not text makes the whole list absent, so a caller never gets a
        // shortened list.
        if (!item.isString())
            return std::nullopt;
        list << item.toString();
    }
    return list;
}

bool UserDefaults::boolOr(const QString& key, bool fallback) const
{
    return boolValue(key).value_or(fallback);
}

qint64 UserDefaults::integerOr(const QString& key, qint64 fallback) const
{
    return integerValue(key).value_or(fallback);
}

double UserDefaults::doubleOr(const QString& key, double fallback) const
{
    return doubleValue(key).value_or(fallback);
}

QString UserDefaults::stringOr(const QString& key, const QString& fallback) const
{
    return stringValue(key).value_or(fallback);
}

void UserDefaults::setBool(const QString& key, bool value) { setEntry(key, kBool, value); }
void UserDefaults::setInteger(const QString& key, qint64 value) { setEntry(key, kInt, value); }
void UserDefaults::setDouble(const QString& key, double value) { setEntry(key, kDouble, encodeDouble(value)); }
void UserDefaults::setString(const QString& key, const QString& value) { setEntry(key, kString, value); }

void UserDefaults::setData(const QString& key, const QByteArray& value)
{
    setEntry(key, kData, QString::fromLatin1(value.toBase64()));
}

void UserDefaults::setArray(const QString& key, const QJsonArray& value) { setEntry(key, kArray, value); }

void UserDefaults::setDictionary(const QString& key, const QJsonObject& value)
{
    setEntry(key, kDictionary, value);
}

void UserDefaults::setStringList(const QString& key, const QStringList& value)
{
    // Stored under the array type, so arrayValue() can read it too.
    setEntry(key, kArray, QJsonArray::fromStringList(value));
}

void UserDefaults::setEntry(const QString& key, const QString& type, const QJsonValue& value)
{
    const QJsonObject stored{{kType, type}, {kValue, value}};
    {
        std::lock_guard lock(m_store->mutex);
        // Setting the same value again causes neither a write nor a signal. The type is part of
        // the comparison, so an integer 1 over a double 1 is a change.
        if (m_store->values.value(key) == stored)
            return;
        m_store->values.insert(key, stored);
    }
    // Called outside the block above because it locks mutex itself, and the mutex is not
    // recursive.
    scheduleWrite();
    announce({key});
}

void UserDefaults::remove(const QString& key)
{
    {
        std::lock_guard lock(m_store->mutex);
        if (!m_store->values.contains(key))
            return;
        m_store->values.remove(key);
    }
    scheduleWrite();
    announce({key});
}

QStringList UserDefaults::keys() const
{
    std::lock_guard lock(m_store->mutex);
    return m_store->values.keys();
}

void UserDefaults::reload()
{
    QStringList changedKeys;
    {
        std::lock_guard guard(m_store->writeMutex);
        // Pending changes go to the file first, so that what is read back includes them once they
        // are written.
        m_store->writePendingLocked();
        std::lock_guard lock(m_store->mutex);
        const QJsonObject loaded = loadValues(m_store->filePath);
        changedKeys = differingKeys(m_store->values, loaded);
        m_store->values = loaded;
    }
    announce(changedKeys);
}

bool UserDefaults::flush()
{
    return m_store->writePending();
}

quint64 UserDefaults::writeCount() const
{
    std::lock_guard lock(m_store->mutex);
    return m_store->writes;
}

void UserDefaults::scheduleWrite()
{
    {
        std::lock_guard lock(m_store->mutex);
        // Set even when a timer is already running, since that timer's write takes whatever values
        // are current when it starts.
        m_store->dirty = true;
        if (m_store->writeScheduled)
            return;
        m_store->writeScheduled = true;
    }
    // The delay starts at the first change of a burst, not the last, so that a steady
    // stream of changes still reaches the disk every few hundred milliseconds.
    auto startTimer = [this] {
        // With this as its context the timer is cancelled when the object goes away.
        QTimer::singleShot(kWriteDelayMs, this, [this] {
            {
                std::lock_guard lock(m_store->mutex);
                // Cleared before the write is queued, so that a change arriving from now on starts
                // a timer of its own.
                m_store->writeScheduled = false;
            }
            // The task holds a shared pointer to the store, not the object, so it can still run
            // after the object is destroyed.
            WorkPool::pool()->start([store = m_store] { store->writePending(); });
        });
    };
    // A timer needs the event loop of the thread it is started on, which a worker may not have, so
    // other threads queue the start to the object's thread.
    if (QThread::currentThread() == thread())
        startTimer();
    else
        QMetaObject::invokeMethod(this, startTimer, Qt::QueuedConnection);
}

void UserDefaults::announce(const QStringList& keys)
{
    if (keys.isEmpty())
        return;
    if (QThread::currentThread() == thread()) {
        for (const QString& key : keys)
            Q_EMIT changed(key);
        return;
    }
    // From another thread the keys are copied into a queued call, so changed is emitted on the
    // object's thread, after the setter may have returned. A slot that reads the key gets its
    // value at that moment, which may be a later one.
    QMetaObject::invokeMethod(
        this,
        [this, keys] {
            for (const QString& key : keys)
                Q_EMIT changed(key);
        },
        Qt::QueuedConnection);
}
