#include "views/media/MediaThumbnail.h"

#include "platform/RunBlocking.h"
#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"
#include "views/media/MediaFileKind.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

qreal radiusOf(MediaThumbnail::Style style)
{
    return style == MediaThumbnail::Style::strip ? 6 : 8;
}

} // namespace

MediaThumbnail::MediaThumbnail(const QString& path, Style style, QWidget* parent)
    : QWidget(parent), m_path(path), m_style(style)
{
    setFixedSize(side(style), side(style));
    setCursor(Qt::PointingHandCursor);
    // The strip needs no decode for a video: its name decides.
    if (m_style == Style::strip && MediaFileKind::isVideoName(m_path)) {
        m_started = true;
        m_settled = true;
        m_symbol = QStringLiteral("play.circle.fill");
    }
}

int MediaThumbnail::side(Style style)
{
    return style == Style::strip ? 80 : 72;
}

void MediaThumbnail::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void MediaThumbnail::load()
{
    if (m_started)
        return;
    m_started = true;
    decode();
}

QCoro::Task<> MediaThumbnail::decode()
{
    const qreal ratio = devicePixelRatioF();
    const QSize box(qCeil(side(m_style) * ratio), qCeil(side(m_style) * ratio));
    auto read = [path = m_path, box] { return MediaFileKind::decodeScaled(path, box, true); };
    QImage image = co_await runBlocking(this, std::move(read));
    if (image.isNull()) {
        settleWithoutImage();
    } else {
        image.setDevicePixelRatio(ratio);
        m_image = std::move(image);
        m_settled = true;
    }
    update();
}

void MediaThumbnail::settleWithoutImage()
{
    if (m_style == Style::strip)
        m_symbol = QStringLiteral("cube");
    else
        m_symbol = MediaFileKind::isVideoName(m_path) ? QStringLiteral("film") : QStringLiteral("photo");
    m_settled = true;
}

void MediaThumbnail::paintEvent(QPaintEvent*)
{
    load();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(0, 0, width(), height());
    const qreal radius = radiusOf(m_style);
    QPainterPath clip;
    clip.addRoundedRect(square, radius, radius);
    painter.save();
    painter.setClipPath(clip);
    if (!m_image.isNull()) {
        // Fill the square, cutting off what lies outside.
        const QSizeF logical = QSizeF(m_image.size()) / m_image.devicePixelRatio();
        const QSizeF covered = logical.scaled(square.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target((square.width() - covered.width()) / 2, (square.height() - covered.height()) / 2,
                            covered.width(), covered.height());
        painter.drawImage(target, m_image);
    } else if (m_symbol == QStringLiteral("play.circle.fill")) {
        painter.fillRect(square, StudioTheme::withOpacity(Qt::black, 0.6));
        const int size = 28;
        painter.drawPixmap(QPointF((width() - size) / 2.0, (height() - size) / 2.0),
                           StudioIcons::pixmap(m_symbol, Qt::white, size));
    } else if (m_symbol == QStringLiteral("cube")) {
        painter.fillRect(square, StudioTheme::sidebar());
        const int size = 24;
        painter.drawPixmap(QPointF((width() - size) / 2.0, (height() - size) / 2.0),
                           StudioIcons::pixmap(m_symbol, StudioTheme::primaryText(), size));
    } else if (!m_symbol.isEmpty()) {
        const int size = 22;
        painter.drawPixmap(QPointF((width() - size) / 2.0, (height() - size) / 2.0),
                           StudioIcons::pixmap(m_symbol, StudioTheme::muted(), size));
    }
    painter.restore();

    const qreal stroke = m_style == Style::strip ? 2 : 1;
    QColor ring;
    if (m_selected)
        ring = StudioTheme::accent();
    else if (m_style == Style::grid)
        ring = StudioTheme::border();
    if (ring.isValid()) {
        painter.setPen(QPen(ring, stroke));
        painter.setBrush(Qt::NoBrush);
        const qreal inset = stroke / 2;
        painter.drawRoundedRect(square.adjusted(inset, inset, -inset, -inset), radius, radius);
    }
}

void MediaThumbnail::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    event->accept();
}

void MediaThumbnail::mouseReleaseEvent(QMouseEvent* event)
{
    const bool inside = rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton && m_pressed && inside)
        Q_EMIT clicked();
    m_pressed = false;
    event->accept();
}

void MediaThumbnail::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked();
    event->accept();
}

void MediaThumbnail::contextMenuEvent(QContextMenuEvent* event)
{
    Q_EMIT contextMenuWanted(event->globalPos());
    event->accept();
}
