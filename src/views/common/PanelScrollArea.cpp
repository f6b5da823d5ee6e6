#include "views/common/PanelScrollArea.h"

PanelScrollArea::PanelScrollArea(QWidget* page, QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The area itself may shrink to nothing; the page's own minimum is what scrolls.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setMinimumSize(0, 0);
    viewport()->setAutoFillBackground(false);
    setWidget(page);
    // The page's background reaches under the bars' corner.
    setBackgroundRole(page->backgroundRole());
}
