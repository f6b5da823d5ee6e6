#include "views/workspace/AgentCenterView.h"

#include "theme/StudioTheme.h"
#include "views/agent/WorkingTasksBar.h"

#include <QPainter>

AgentCenterView::AgentCenterView(AgentEngine& engine, QWidget* parent)
    : QWidget(parent), m_workingTasks(new WorkingTasksBar(engine, this))
{
}

void AgentCenterView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), StudioTheme::sidebar());
}
