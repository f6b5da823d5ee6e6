/*
 * Answers height queries from a cache checked at each query against the current text and Shape;
 * changeEvent empties it for the font, style and contents-rect changes that this check does not
 * see.
 */
#include "views/common/HeightCachedLabel.h"

#include <QEvent>

HeightCachedLabel::HeightCachedLabel(QWidget* parent) : QLabel(parent) {}

HeightCachedLabel::HeightCachedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

int HeightCachedLabel::heightForWidth(int width) const
{
    // The label hands out its own string, so an unchanged text is the same shared data.
    const QString current = text();
    const Shape now = shape();
    // Shared data settles an unchanged text without comparing characters; only an unshared one is
    // compared in full.
    if ((!current.isSharedWith(m_measuredText) && current != m_measuredText) || now != m_measuredShape)
        m_heights.clear();
    m_measuredText = current;
    m_measuredShape = now;
    // The qualified call reaches QLabel's own measuring; an unqualified one would recurse into
    // this override.
    return m_heights.at(width, [this](int measured) { return QLabel::heightForWidth(measured); });
}

HeightCachedLabel::Shape HeightCachedLabel::shape() const
{
    return {wordWrap(), textFormat(), margin(), indent(), int(alignment())};
}

void HeightCachedLabel::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
        m_heights.clear();
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}
