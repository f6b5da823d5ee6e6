/*
 * Sends scroll bars through band images and passes other controls straight to the base style.
 */
#include "theme/ScrollBarBandsStyle.h"

#include "theme/StudioStyle.h"

#include <QPainter>
#include <QStyleOptionComplex>

void ScrollBarBandsStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                             QPainter* painter, const QWidget* widget) const
{
    if (control != CC_ScrollBar || !painter || !option) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The base draws the whole bar once per band: at ratio 1, a 200-row bar takes four calls of up
    // to 64 rows.
    StudioStyle::paintThroughBandImages(*painter, option->rect, [&](QPainter& band) {
        QProxyStyle::drawComplexControl(control, option, &band, widget);
    });
}
