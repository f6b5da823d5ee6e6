/*
 * Draws one thumbnail and decodes its image on demand under a limit shared by all thumbnails. The
 * first paint calls load(), which either starts decode() or puts the cell in a waiting list; the
 * end of each decode frees a slot and wakes the next cell in the list. A finished decode leaves
 * either an image or a symbol name, and the repaint it asks for draws whichever is there. The
 * counter and the list are plain globals without a lock, so they are touched on the main thread
 * only.
 */
#include "views/media/MediaThumbnail.h"

#include "platform/RunBlocking.h"
#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"
#include "views/media/MediaFileKind.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QtMath>

namespace {

qreal radiusOf(MediaThumbnail::Style style)
{
    return style == MediaThumbnail::Style::strip ? 6 : 8;
}

// Thumbnails decode two at a time. A grid of large photos decoded all at once holds a
// full-size copy of each in memory together, and the workers' page faults on those
// buffers stall the main thread for most of a second; two keep it responsive and the
// whole grid is no slower. Main thread only.
constexpr int kDecodesAtOnce = 2;
int g_decoding = 0;
// Holds guarded pointers, which turn null when a widget is destroyed, so a thumbnail can go away
// while it waits without taking itself off the list.
QList<QPointer<MediaThumbnail>>& waitingThumbnails()
{
    static QList<QPointer<MediaThumbnail>> waiting;
    return waiting;
}

// Frees its slot when the decode ends, also when its thumbnail went away meanwhile, and
// hands it to the first thumbnail still waiting (which queues again should a new one
// have taken it first).
struct DecodeSlot {
    DecodeSlot() { ++g_decoding; }
    ~DecodeSlot()
    {
        --g_decoding;
        QList<QPointer<MediaThumbnail>>& waiting = waitingThumbnails();
        // Skips entries whose thumbnail is gone and stops at the first live one, since one freed
        // slot serves one decode.
        while (!waiting.isEmpty()) {
            const QPointer<MediaThumbnail> next = waiting.takeFirst();
            if (next) {
                // Queued, so the next decode starts from the event loop and not inside this
                // destructor. Qt drops the call if the thumbnail is destroyed before it is
                // delivered.
                QMetaObject::invokeMethod(next, &MediaThumbnail::startDecode, Qt::QueuedConnection);
                break;
            }
        }
    }
    DecodeSlot(const DecodeSlot&) = delete;
    DecodeSlot& operator=(const DecodeSlot&) = delete;
};

} // namespace

MediaThumbnail::MediaThumbnail(const QString& path, Style style, QWidget* parent)
    : QWidget(parent), m_path(path), m_style(style)
{
    setFixedSize(side(style), side(style));
    setCursor(Qt::PointingHandCursor);
    // The strip needs no decode for a video: its name decides.
    if (m_style == Style::strip && MediaFileKind::isVideoName(m_path)) {
        // Both flags are set together: m_started makes the load() of each paint return at once, so
        // this cell never takes a decode slot.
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
    // The studio sets the ring state of its whole strip at each change of selection; this check
    // limits the repaint to the cells whose state differs.
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void MediaThumbnail::load()
{
    if (m_started)
        return;
    // Set before queueing, not when the decode begins, so that repaints of a waiting cell do not
    // put it in the list again.
    m_started = true;
    if (g_decoding >= kDecodesAtOnce) {
        waitingThumbnails().append(QPointer<MediaThumbnail>(this));
        return;
    }
    decode();
}

void MediaThumbnail::startDecode()
{
    if (g_decoding >= kDecodesAtOnce) {
        // Goes back to the front, unlike the append in load(), because this thumbnail had already
        // reached its turn.
        waitingThumbnails().prepend(QPointer<MediaThumbnail>(this));
        return;
    }
    decode();
}

QCoro::Task<> MediaThumbnail::decode()
{
    // Lives in the coroutine's frame, so the slot stays taken across the co_await and is given
    // back when the frame ends.
    const DecodeSlot slot;
    const qreal ratio = devicePixelRatioF();
    // The box is in device pixels, rounded up so that it never falls short of the square: a
    // 72-point cell at ratio 1.25 asks for 90 pixels, at 1.1 for 80 (79.2 rounded up).
    const QSize box(qCeil(side(m_style) * ratio), qCeil(side(m_style) * ratio));
    // Copies path and box, so the work done off the main thread reads nothing from the widget.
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

// In the strip, names of videos were settled by the constructor, so what arrives here is a file of
// another kind.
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
        // Scales until the shorter side fills the square and centres the rest: a 120 × 80 image in
        // a 72-point cell becomes 108 × 72 and is drawn from x = -18, losing 18 points on either
        // side.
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
    // Drops the clip before the ring is drawn, so that it does not trim the ring's outer edge.
    painter.restore();

    const qreal stroke = m_style == Style::strip ? 2 : 1;
    // Stays invalid for an unselected strip thumbnail, which then gets no ring.
    QColor ring;
    if (m_selected)
        ring = StudioTheme::accent();
    else if (m_style == Style::grid)
        ring = StudioTheme::border();
    if (ring.isValid()) {
        painter.setPen(QPen(ring, stroke));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so half its width would fall outside the widget. Moving in
        // by 1 for the 2-point ring keeps all of it visible.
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
    // A press dragged off the thumbnail before the release does not count as a click.
    const bool inside = rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton && m_pressed && inside)
        Q_EMIT clicked();
    m_pressed = false;
    event->accept();
}

// Qt sends this in place of the second press, so m_pressed stays false and the second release
// emits no further clicked(): a double-click gives one clicked() and then one doubleClicked().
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
