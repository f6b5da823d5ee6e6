#include "theme/StudioStyle.h"

#include "theme/StudioTheme.h"

#include <QImage>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace StudioStyle {

QPalette darkPalette()
{
    QPalette palette;
    const QColor text = StudioTheme::primaryText();
    palette.setColor(QPalette::Window, StudioTheme::bg());
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, StudioTheme::editor());
    palette.setColor(QPalette::AlternateBase, StudioTheme::panel());
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, StudioTheme::panel());
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, StudioTheme::panel());
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, StudioTheme::muted());
    palette.setColor(QPalette::Highlight, StudioTheme::accent());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Light, StudioTheme::panel().lighter(130));
    palette.setColor(QPalette::Midlight, StudioTheme::panel().lighter(115));
    palette.setColor(QPalette::Mid, StudioTheme::sidebar());
    palette.setColor(QPalette::Dark, StudioTheme::bg());
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, StudioTheme::muted());
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, StudioTheme::muted());
    palette.setColor(QPalette::Disabled, QPalette::Text, StudioTheme::muted());
    return palette;
}

QWidget* dividerLine(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, StudioTheme::border());
    line->setPalette(palette);
    return line;
}

void setForeground(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, color);
    widget->setPalette(palette);
}

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setForeground(label, color);
    return label;
}

void setBackground(QWidget* widget, const QColor& color)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}

void setPage(QWidget* widget)
{
    setBackground(widget, StudioTheme::bg());
    setForeground(widget, StudioTheme::primaryText());
}

void paintCardPath(QPainter& painter, const QRect& rect, qreal radius, const QColor& fill, const QColor& outline)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(outline, 1));
    // Only the outline: the caller's brush must not paint over the fill.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

namespace {

// The smallest card of this radius and colours: its corners, and one straight pixel
// of each edge and of the inside between them. A card of any size is that card with
// the middle row and column repeated.
QPixmap cardSlices(int corner, qreal radius, const QColor& fill, const QColor& outline, int ratio)
{
    const QString key = QStringLiteral("studio-card:%1:%2:%3:%4")
                            .arg(radius)
                            .arg(fill.rgba(), 0, 16)
                            .arg(outline.rgba(), 0, 16)
                            .arg(ratio);
    QPixmap slices;
    if (QPixmapCache::find(key, &slices))
        return slices;
    const int side = 2 * corner + 1;
    slices = QPixmap(side * ratio, side * ratio);
    slices.setDevicePixelRatio(ratio);
    slices.fill(Qt::transparent);
    QPainter painter(&slices);
    paintCardPath(painter, QRect(0, 0, side, side), radius, fill, outline);
    painter.end();
    QPixmapCache::insert(key, slices);
    return slices;
}

} // namespace

void paintCard(QPainter& painter, const QRect& rect, qreal radius, const QColor& fill, const QColor& outline)
{
    // Cards are painted on every frame of a run, many of them large: an antialiased
    // path over the whole card costs far more than its corners copied and its straight
    // parts filled, which give the same pixels.
    const int corner = int(std::ceil(std::max<qreal>(radius, 0))) + 1;
    const qreal deviceRatio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    const int ratio = int(std::lround(deviceRatio));
    const bool sliceable = ratio >= 1 && qFuzzyCompare(deviceRatio, qreal(ratio))
        && painter.transform().type() <= QTransform::TxTranslate
        && painter.compositionMode() == QPainter::CompositionMode_SourceOver && rect.width() > 2 * corner
        && rect.height() > 2 * corner;
    if (!sliceable) {
        paintCardPath(painter, rect, radius, fill, outline);
        return;
    }
    const QPixmap slices = cardSlices(corner, radius, fill, outline, ratio);
    const int x = rect.x();
    const int y = rect.y();
    const int width = rect.width();
    const int height = rect.height();
    const int middleWidth = width - 2 * corner;
    const int middleHeight = height - 2 * corner;
    // A part of the small card, in its device pixels.
    auto part = [ratio](int left, int top, int partWidth, int partHeight) {
        return QRectF(left * ratio, top * ratio, partWidth * ratio, partHeight * ratio);
    };
    const int far = corner + 1; // where the small card's far corners start
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawPixmap(QRectF(x, y, corner, corner), slices, part(0, 0, corner, corner));
    painter.drawPixmap(QRectF(x + width - corner, y, corner, corner), slices, part(far, 0, corner, corner));
    painter.drawPixmap(QRectF(x, y + height - corner, corner, corner), slices, part(0, far, corner, corner));
    painter.drawPixmap(QRectF(x + width - corner, y + height - corner, corner, corner), slices,
                       part(far, far, corner, corner));
    painter.drawPixmap(QRectF(x + corner, y, middleWidth, corner), slices, part(corner, 0, 1, corner));
    painter.drawPixmap(QRectF(x + corner, y + height - corner, middleWidth, corner), slices, part(corner, far, 1, corner));
    // The sides are stretched from one translucent row, and the inside may be translucent:
    // blends as tall as the card.
    paintInBands(painter, QRect(x, y + corner, width, middleHeight), [&] {
        painter.drawPixmap(QRectF(x, y + corner, corner, middleHeight), slices, part(0, corner, corner, 1));
        painter.drawPixmap(QRectF(x + width - corner, y + corner, corner, middleHeight), slices,
                           part(far, corner, corner, 1));
        painter.fillRect(QRect(x + corner, y + corner, middleWidth, middleHeight), fill);
    });
    painter.restore();
}

namespace {

// The surface the painter's pixels land on: a widget's painter draws into the window's
// backing store (or the image a render() was given), whose density may differ from the
// widget's.
const QPaintDevice* target(const QPainter& painter)
{
    if (const QPaintEngine* engine = painter.paintEngine(); engine && engine->paintDevice())
        return engine->paintDevice();
    return painter.device();
}

// The rows of one band of `area` in logical pixels; 0 when `area` is painted in one pass:
// short enough for the painting thread, or where bands would not meet on whole device
// pixels (a fractional density, a painter scaled or moved by part of a pixel), so that a
// row cut in two would be painted twice.
int bandRows(const QPainter& painter, const QRect& area)
{
    // Below the engine's threshold of 96 rows, in device rows.
    constexpr int kBandDeviceRows = 64;
    const QPaintDevice* device = target(painter);
    const qreal deviceRatio = device ? device->devicePixelRatio() : 1.0;
    const int ratio = int(std::lround(deviceRatio));
    const QTransform& transform = painter.transform();
    const auto whole = [](qreal value) { return qFuzzyCompare(value + 1, std::round(value) + 1); };
    const bool aligned = ratio >= 1 && whole(deviceRatio) && transform.type() <= QTransform::TxTranslate
        && whole(transform.dx() * ratio) && whole(transform.dy() * ratio);
    const int rows = std::max(1, kBandDeviceRows / std::max(1, ratio));
    return aligned && area.height() > rows ? rows : 0;
}

} // namespace

void paintInBands(QPainter& painter, const QRect& area, const std::function<void()>& paint)
{
    const int rows = bandRows(painter, area);
    if (rows == 0) {
        paint();
        return;
    }
    for (int top = area.top(); top <= area.bottom(); top += rows) {
        painter.save();
        painter.setClipRect(QRect(area.left(), top, area.width(), std::min(rows, area.bottom() + 1 - top)),
                            Qt::IntersectClip);
        paint();
        painter.restore();
    }
}

void paintThroughBandImages(QPainter& painter, const QRect& area, const std::function<void(QPainter&)>& paint)
{
    const int rows = bandRows(painter, area);
    if (rows == 0 || area.width() <= 0) {
        paint(painter);
        return;
    }
    const qreal ratio = target(painter)->devicePixelRatio();
    QImage band(QSize(area.width(), rows) * ratio, QImage::Format_ARGB32_Premultiplied);
    band.setDevicePixelRatio(ratio);
    for (int top = area.top(); top <= area.bottom(); top += rows) {
        band.fill(Qt::transparent);
        {
            // The image's own edges keep each fill to the band's rows.
            QPainter inBand(&band);
            inBand.setLayoutDirection(painter.layoutDirection());
            inBand.setFont(painter.font());
            inBand.setPen(painter.pen());
            inBand.setBrush(painter.brush());
            inBand.setRenderHints(painter.renderHints());
            inBand.translate(-area.left(), -top);
            paint(inBand);
        }
        const int height = std::min(rows, area.bottom() + 1 - top);
        painter.drawImage(QRect(area.left(), top, area.width(), height), band,
                          QRect(QPoint(0, 0), QSize(area.width(), height) * ratio));
    }
}

} // namespace StudioStyle
