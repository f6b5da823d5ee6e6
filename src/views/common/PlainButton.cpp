/*
 * Takes the button's size answers from its layout and leaves all drawing to the child widgets;
 * without a layout it reports no preferred size.
 */
#include "views/common/PlainButton.h"

#include <QLayout>

PlainButton::PlainButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
}

QSize PlainButton::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QSize();
}

QSize PlainButton::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QSize();
}

bool PlainButton::hasHeightForWidth() const
{
    return layout() && layout()->hasHeightForWidth();
}

int PlainButton::heightForWidth(int width) const
{
    return layout() ? layout()->totalHeightForWidth(width) : -1;
}

// QAbstractButton declares this pure virtual, so it has to be defined even to draw nothing.
void PlainButton::paintEvent(QPaintEvent* event)
{
    (void)event;
}
