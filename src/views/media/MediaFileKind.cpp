#include "views/media/MediaFileKind.h"

#include <QFileInfo>
#include <QImageReader>

namespace MediaFileKind {

bool isVideoName(const QString& path)
{
    const QString lower = path.toLower();
    return lower.endsWith(QStringLiteral(".mp4")) || lower.endsWith(QStringLiteral(".mov"));
}

bool isModelName(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QStringLiteral("glb") || suffix == QStringLiteral("gltf") || suffix == QStringLiteral("obj")
        || suffix == QStringLiteral("usd");
}

QImage decodeScaled(const QString& path, const QSize& box, bool cover)
{
    QImageReader reader(path);
    // The content decides, not the extension: a PNG named ".jpg" still shows.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && box.isValid() && !box.isEmpty()) {
        const QSize scaled = full.scaled(box, cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        // Never upscale at decode time; painting scales the rest.
        if (scaled.width() < full.width() && scaled.height() < full.height())
            reader.setScaledSize(scaled);
    }
    return reader.read();
}

} // namespace MediaFileKind
