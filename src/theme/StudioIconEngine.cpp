/*
 * Keeps a symbol's name, colour and size until a paint or size query reaches drawn(), which
 * renders the pixmap once; painting and measuring are then left to the resulting QIcon.
 */
#include "theme/StudioIconEngine.h"

#include "theme/StudioIcons.h"

StudioIconEngine::StudioIconEngine(QString name, QColor color, int size)
    : m_name(std::move(name))
    , m_color(color)
    , m_size(size)
{
}

const QIcon& StudioIconEngine::drawn()
{
    // The pixmap is at least one pixel square, so the icon is no longer null after the first call.
    if (m_drawn.isNull())
        m_drawn = QIcon(StudioIcons::pixmap(m_name, m_color, m_size));
    return m_drawn;
}

void StudioIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize StudioIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return drawn().actualSize(size, mode, state);
}

QPixmap StudioIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return drawn().pixmap(size, mode, state);
}

QPixmap StudioIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    return drawn().pixmap(size, scale, mode, state);
}

QList<QSize> StudioIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return drawn().availableSizes(mode, state);
}

QString StudioIconEngine::key() const
{
    return QStringLiteral("StudioIconEngine");
}

QIconEngine* StudioIconEngine::clone() const
{
    auto* copy = new StudioIconEngine(m_name, m_color, m_size);
    // QIcon shares its data: a clone of a drawn engine need not render again, and one of an
    // undrawn engine stays lazy.
    copy->m_drawn = m_drawn;
    return copy;
}

// Answers without calling drawn(), so a null check does not render the symbol.
bool StudioIconEngine::isNull()
{
    // Every symbol gives a pixmap (a transparent one when it is not bundled).
    return false;
}
