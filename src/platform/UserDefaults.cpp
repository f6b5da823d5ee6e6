#include "platform/UserDefaults.h"

#include "platform/PlatformPaths.h"
#include "platform/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QtGlobal>
#include <cmath>
#include <limits>

// Stored form: {"<key>": {"type": "<type>", "value": <value>}}, so that a value reads
// back as the type it was written with. Data is kept as base64 text; a double that JSON
// cannot hold (NaN, infinity) is kept as text.
namespace {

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

UserDefaults::UserDefaults(QString filePath)
    : m_filePath(std::move(filePath))
{
    std::lock_guard lock(m_mutex);
    loadLocked();
}

UserDefaults& UserDefaults::standard()
{
    static UserDefaults instance(defaultStandardPath());
    return instance;
}

void UserDefaults::setStandardFilePath(const QString& filePath)
{
    standard().useFile(filePath.isEmpty() ? defaultStandardPath() : filePath);
}

void UserDefaults::useFile(const QString& filePath)
{
    std::lock_guard lock(m_mutex);
    m_filePath = filePath;
    loadLocked();
}

QString UserDefaults::filePath() const
{
    std::lock_guard lock(m_mutex);
    return m_filePath;
}

bool UserDefaults::contains(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    return m_values.contains(key);
}

std::optional<QJsonObject> UserDefaults::entry(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    const QJsonValue stored = m_values.value(key);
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
    setEntry(key, kArray, QJsonArray::fromStringList(value));
}

void UserDefaults::setEntry(const QString& key, const QString& type, const QJsonValue& value)
{
    std::lock_guard lock(m_mutex);
    m_values.insert(key, QJsonObject{{kType, type}, {kValue, value}});
    saveLocked();
}

void UserDefaults::remove(const QString& key)
{
    std::lock_guard lock(m_mutex);
    if (!m_values.contains(key))
        return;
    m_values.remove(key);
    saveLocked();
}

QStringList UserDefaults::keys() const
{
    std::lock_guard lock(m_mutex);
    return m_values.keys();
}

void UserDefaults::reload()
{
    std::lock_guard lock(m_mutex);
    loadLocked();
}

void UserDefaults::loadLocked()
{
    m_values = {};
    m_fileDamaged = false;
    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        // Unreadable (permissions): treat like damage so that it is kept, not overwritten.
        qWarning("UserDefaults: cannot read %s: %s", qPrintable(m_filePath), qPrintable(file.errorString()));
        m_fileDamaged = true;
        return;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.trimmed().isEmpty())
        return;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning("UserDefaults: %s is damaged (%s); starting empty and keeping the file aside "
                 "at the next change",
                 qPrintable(m_filePath), qPrintable(parseError.errorString()));
        m_fileDamaged = true;
        return;
    }
    // Entries of an unknown shape are kept as they are (and read as absent), so a newer
    // or hand-edited file loses nothing when this version writes it.
    m_values = document.object();
}

bool UserDefaults::saveLocked()
{
    if (m_fileDamaged && QFile::exists(m_filePath)) {
        const QString aside = PrivateFile::moveAside(m_filePath);
        if (aside.isEmpty()) {
            qWarning("UserDefaults: cannot move the damaged %s aside; not overwriting it",
                     qPrintable(m_filePath));
            return false;
        }
        qWarning("UserDefaults: the damaged settings file was kept as %s", qPrintable(aside));
    }
    m_fileDamaged = false;
    QString error;
    if (!PrivateFile::write(m_filePath, QJsonDocument(m_values).toJson(QJsonDocument::Indented), &error)) {
        qWarning("UserDefaults: cannot write %s: %s", qPrintable(m_filePath), qPrintable(error));
        return false;
    }
    return true;
}
