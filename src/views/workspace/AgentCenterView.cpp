#include "views/workspace/AgentCenterView.h"

#include "theme/StudioTheme.h"

#include <QPainter>

AgentCenterView::AgentCenterView(QWidget* parent) : QWidget(parent) {}

void AgentCenterView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), StudioTheme::sidebar());
}
