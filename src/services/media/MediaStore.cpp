#include "services/media/MediaStore.h"

#include "platform/Clock.h"

#include <QFileInfo>
#include <QSet>

MediaStore::MediaStore(QObject* parent)
    : QObject(parent)
{
}

void MediaStore::setAssets(const QList<MediaAsset>& assets)
{
    m_assets = assets;
    Q_EMIT assetsChanged();
}

void MediaStore::setSelectedID(const std::optional<QUuid>& id)
{
    m_selectedID = id;
    Q_EMIT selectedIDChanged();
}

void MediaStore::setSection(MediaLibrarySection section)
{
    m_section = section;
    Q_EMIT sectionChanged();
}

void MediaStore::selectAsset(const QString& path)
{
    for (const MediaAsset& asset : m_assets) {
        if (asset.path == path) {
            setSelectedID(asset.id);
            return;
        }
    }
    MediaAsset asset{QUuid::createUuid(), path, kindForPath(path), QString(), Clock::shared().now(),
                     isAdultPath(path)};
    QList<MediaAsset> assets = m_assets;
    assets.prepend(asset);
    setAssets(assets);
    setSelectedID(asset.id);
}

MediaAsset MediaStore::addGenerated(const QString& path, const QString& kind)
{
    const bool adult = isAdultPath(path);
    const MediaAsset asset{QUuid::createUuid(), path, kind, QString(), Clock::shared().now(), adult};
    QList<MediaAsset> assets;
    assets.reserve(m_assets.size() + 1);
    assets.append(asset);
    for (const MediaAsset& existing : m_assets) {
        if (existing.path != path)
            assets.append(existing);
    }
    setAssets(assets);
    setSelectedID(asset.id);
    setSection(adult ? MediaLibrarySection::adult : MediaLibrarySection::normal);
    return asset;
}

QString MediaStore::kindForPath(const QString& path)
{
    static const QSet<QString> images{"png", "jpg", "jpeg", "webp", "gif", "bmp", "tif", "tiff", "heic"};
    static const QSet<QString> videos{"mp4", "mov", "m4v", "webm", "mkv", "avi"};
    static const QSet<QString> audio{"wav", "mp3", "m4a", "aiff", "aif", "ogg", "flac"};
    static const QSet<QString> models{"glb", "gltf", "obj", "fbx", "usdz", "stl", "ply"};
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (images.contains(suffix))
        return QStringLiteral("image");
    if (videos.contains(suffix))
        return QStringLiteral("video");
    if (audio.contains(suffix))
        return QStringLiteral("audio");
    if (models.contains(suffix))
        return QStringLiteral("model");
    return QStringLiteral("file");
}

bool MediaStore::isAdultPath(const QString& path)
{
    return path.contains(QStringLiteral("/Adult/"));
}
