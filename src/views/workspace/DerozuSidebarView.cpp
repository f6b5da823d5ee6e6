#include "views/workspace/DerozuSidebarView.h"

#include "services/foundation/StudioPreferences.h"
#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

DerozuSidebarView::DerozuSidebarView(StudioPreferences& prefs, QWidget* parent) : QWidget(parent), m_prefs(prefs)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* iconBar = new QHBoxLayout;
    iconBar->setContentsMargins(8, 6, 8, 6);
    iconBar->setSpacing(2);
    iconBar->addStretch(1);
    m_agentToggle = new QToolButton(this);
    m_agentToggle->setAutoRaise(true);
    m_agentToggle->setFixedSize(26, 26);
    m_agentToggle->setIconSize(QSize(14, 14));
    m_agentToggle->setToolTip(QStringLiteral("Toggle agent panel"));
    m_agentToggle->setCursor(Qt::PointingHandCursor);
    m_agentToggle->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    iconBar->addWidget(m_agentToggle);
    column->addLayout(iconBar);
    column->addStretch(1);

    connect(m_agentToggle, &QToolButton::clicked, this, [this] { m_prefs.setAgentPanelHidden(!m_prefs.agentPanelHidden()); });
    connect(&m_prefs, &StudioPreferences::agentPanelHiddenChanged, this, &DerozuSidebarView::refreshToggle);
    refreshToggle();
}

QString DerozuSidebarView::agentToggleSymbol(bool agentPanelHidden)
{
    return agentPanelHidden ? QStringLiteral("sidebar.right") : QStringLiteral("sidebar.left");
}

void DerozuSidebarView::refreshToggle()
{
    m_agentToggle->setIcon(StudioIcons::icon(agentToggleSymbol(m_prefs.agentPanelHidden()), StudioTheme::muted(), 14));
}

void DerozuSidebarView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), StudioTheme::sidebar());
}
