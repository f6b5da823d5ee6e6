/*
 * Reads and writes whole JSON files so that unreadable content is reported and, by default, moved
 * aside rather than overwritten. read() opens, parses and checks the shape in turn, and each
 * failure goes through damaged(), which fills in the result and applies the caller's OnDamage
 * choice. Both write() forms end in AtomicFileWriter. setAside() and copyAside() share one naming
 * helper, so neither picks a name already in use.
 */
#include "platform/JsonFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

// Takes the result by value so that bytes already read reach the caller. With KeepInPlace,
// setAsidePath stays empty because nothing was moved.
JsonFile::ReadResult damaged(const QString& path, JsonFile::ReadResult result, const QString& why,
                             JsonFile::OnDamage onDamage)
{
    result.state = JsonFile::ReadResult::State::Damaged;
    result.document = {};
    result.error = why;
    if (onDamage == JsonFile::OnDamage::KeepInPlace) {
        qWarning("JsonFile: %s is damaged (%s)", qPrintable(path), qPrintable(why));
        return result;
    }
    result.setAsidePath = JsonFile::setAside(path);
    if (result.setAsidePath.isEmpty())
        qWarning("JsonFile: %s is damaged (%s) and could not be moved aside", qPrintable(path), qPrintable(why));
    else
        qWarning("JsonFile: %s is damaged (%s); kept as %s", qPrintable(path), qPrintable(why),
                 qPrintable(result.setAsidePath));
    return result;
}

// "<name>.damaged-<UTC time>", numbered when that is taken: never over an older copy.
QString unusedDamagedName(const QString& path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".damaged-") + stamp;
    // exists() follows links and is false for a dangling one, hence the second test. A second copy
    // within the same second ends in "-2", a third in "-3".
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    return target;
}

} // namespace

namespace JsonFile {

ReadResult read(const QString& path, Shape shape, OnDamage onDamage)
{
    ReadResult result;
    QFile file(path);
    // A dangling symbolic link is not Missing: it goes on to fail at open() and counts as damaged.
    if (!file.exists() && !QFileInfo(path).isSymLink())
        return result;
    if (!file.open(QIODevice::ReadOnly))
        return damaged(path, std::move(result), file.errorString(), onDamage);
    result.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return damaged(path, std::move(result), file.errorString(), onDamage);
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(result.bytes, &parseError);
    // An empty file ends here too, since empty input is not valid JSON.
    if (parseError.error != QJsonParseError::NoError)
        return damaged(path, std::move(result), parseError.errorString(), onDamage);
    const bool fits = shape == Shape::Object ? document.isObject() : document.isArray();
    if (!fits)
        return damaged(path, std::move(result),
                       shape == Shape::Object ? QStringLiteral("not an object") : QStringLiteral("not an array"),
                       onDamage);
    result.state = ReadResult::State::Loaded;
    result.document = document;
    return result;
}

tl::expected<void, QString> write(const QString& path, const QByteArray& contents, Mode mode)
{
    const QFileInfo info(path);
    // Succeeds when the folder already exists.
    if (!QDir().mkpath(info.absolutePath()))
        return tl::unexpected(QStringLiteral("Could not create the folder %1").arg(info.absolutePath()));
    return AtomicFileWriter::write(path, contents, mode);
}

tl::expected<void, QString> write(const QString& path, const QJsonDocument& document, Mode mode,
                                  QJsonDocument::JsonFormat format)
{
    return JsonFile::write(path, document.toJson(format), mode);
}

QString setAside(const QString& path)
{
    const QString target = unusedDamagedName(path);
    // QFile::rename() refuses an existing target, so a file that appears after the name was chosen
    // makes this fail instead of being replaced.
    return QFile::rename(path, target) ? target : QString();
}

QString copyAside(const QString& path)
{
    const QString target = unusedDamagedName(path);
    return QFile::copy(path, target) ? target : QString();
}

} // namespace JsonFile
