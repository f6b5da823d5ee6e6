/*
 * Wraps a style made from the current one's name in two proxies.
 */
#include "theme/ApplicationStyle.h"

#include "theme/ExtensionIconStyle.h"
#include "theme/ScrollBarBandsStyle.h"

#include <QApplication>
#include <QStyle>

namespace ApplicationStyle {

void install()
{
    // Passing the name makes a new base, since setStyle() deletes the style it replaces.
    QApplication::setStyle(new ScrollBarBandsStyle(new ExtensionIconStyle(QApplication::style()->name())));
}

} // namespace ApplicationStyle
