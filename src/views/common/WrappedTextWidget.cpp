/*
 * On a font change, forgets the measures before the layout asks again.
 */
#include "views/common/WrappedTextWidget.h"

#include <QEvent>

void WrappedTextWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        forgetMeasures();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}
