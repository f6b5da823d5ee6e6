#include "theme/ApplicationStyle.h"

#include "theme/ExtensionIconStyle.h"

#include <QApplication>
#include <QStyle>

namespace ApplicationStyle {

void install()
{
    QApplication::setStyle(new ExtensionIconStyle(QApplication::style()->name()));
}

} // namespace ApplicationStyle
