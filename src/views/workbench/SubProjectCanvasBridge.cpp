#include "views/workbench/SubProjectCanvasBridge.h"

#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"

SubProjectCanvasBridge::SubProjectCanvasBridge(QWidget* parent)
    : QWidget(parent)
{
    StudioStyle::setBackground(this, StudioTheme::panel());
}
