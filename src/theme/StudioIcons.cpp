#include "theme/StudioIcons.h"

#include "theme/StudioIconEngine.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <memory>

// The resources live in a static library: register them before the first lookup, as
// nothing else references them and the linker would otherwise drop them.
static void registerIconResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

QString resourcePath(const QString& name)
{
    return QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
}

// The same symbol is drawn in several colours and sizes as the window is built (a row's
// icon, its selected look, a button's): each file is looked up and parsed once. Only
// bundled names are kept, a fixed, small set; null for a name without a file. Main
// thread, as every pixmap.
QSvgRenderer* parsedSymbol(const QString& name)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> parsed;
    if (const auto found = parsed.constFind(name); found != parsed.cend())
        return found->get();
    if (!StudioIcons::exists(name))
        return nullptr;
    return parsed.insert(name, std::make_shared<QSvgRenderer>(resourcePath(name)))->get();
}

} // namespace

namespace StudioIcons {

bool exists(const QString& name)
{
    registerIconResources();
    return QFile::exists(resourcePath(name));
}

QPixmap pixmap(const QString& name, const QColor& color, int size)
{
    registerIconResources();
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    const int pixels = qMax(1, qRound(size * ratio));
    // Views rebuilt while an agent runs ask for the same few icons over and over; an SVG
    // rendered once per name, colour and size is kept in Qt's pixmap cache.
    const QString key = QStringLiteral("studio-icon:%1:%2:%3:")
                            .arg(color.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(pixels)
                            .arg(ratio)
                        + name;
    QPixmap result;
    if (QPixmapCache::find(key, &result))
        return result;
    result = QPixmap(pixels, pixels);
    result.fill(Qt::transparent);

    QSvgRenderer* renderer = parsedSymbol(name);
    if (!renderer) {
        result.setDevicePixelRatio(ratio);
        return result;
    }
    if (renderer->isValid()) {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer->render(&painter, QRectF(0, 0, pixels, pixels));
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(result.rect(), color);
    }
    result.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, result);
    return result;
}

QIcon icon(const QString& name, const QColor& color, int size)
{
    return QIcon(new StudioIconEngine(name, color, size));
}

} // namespace StudioIcons
