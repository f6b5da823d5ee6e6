/*
 * Reads and writes the small JSON file that marks a folder as a game. Reading is lenient about
 * name and genre but gives nothing without a text engine. Writing builds the object anew instead
 * of merging with the file on disk, so extras from an earlier write are gone unless they are
 * passed again.
 */
#include "services/games/GameManifest.h"

#include "platform/AtomicFileWriter.h"
#include "platform/BoundedFile.h"
#include "platform/Clock.h"
#include "platform/PathText.h"

#include <QJsonDocument>

namespace {

// Far above any manifest a scaffold writes; a larger file is not one.
constexpr qint64 kMaxManifestBytes = 1024 * 1024;

} // namespace

std::optional<GameManifest> GameManifest::read(const QString& folder)
{
    const std::optional<QByteArray> bytes =
        BoundedFile::read(PathText::join(folder, QLatin1String(fileName)), kMaxManifestBytes);
    if (!bytes)
        return std::nullopt;
    // Broken JSON gives a null document, which isObject() turns away together with arrays.
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue engine = object.value(QLatin1String("engine"));
    if (!engine.isString())
        return std::nullopt;
    const QJsonValue name = object.value(QLatin1String("name"));
    const QJsonValue genre = object.value(QLatin1String("genre"));
    return GameManifest{engine.toString(), name.isString() ? name.toString() : PathText::lastComponent(folder),
                        genre.isString() ? genre.toString() : QString()};
}

tl::expected<void, QString> GameManifest::write(const QString& folder, const QString& engine, const QString& name,
                                                const QString& genre, const QJsonObject& extras)
{
    QJsonObject object{{QStringLiteral("engine"), engine},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("genre"), genre},
                       {QStringLiteral("updatedAt"), Clock::shared().now().toUTC().toString(Qt::ISODate)}};
    // Inserted after the common keys because insert() replaces an existing value: an extra called
    // "genre" overrides the argument, while one called "romStudio" is simply added.
    for (auto it = extras.constBegin(); it != extras.constEnd(); ++it)
        object.insert(it.key(), it.value());
    // QJsonObject keeps its keys sorted, so the compact form is the sorted one.
    return AtomicFileWriter::write(PathText::join(folder, QLatin1String(fileName)),
                                   QJsonDocument(object).toJson(QJsonDocument::Compact));
}
