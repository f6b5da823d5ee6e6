#include "views/chat/ChatStatusCardBody.h"

#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"
#include "views/chat/ChatPanelText.h"

#include <QLabel>
#include <QVBoxLayout>

ChatStatusCardBody::ChatStatusCardBody(const QString& idleText, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_idleLabel = ChatPanelText::label(idleText, StudioFonts::caption(), StudioTheme::muted(), this);
    m_idleLabel->setContentsMargins(0, 4, 0, 4);
    stack->addWidget(m_idleLabel);
    m_content->setParent(this);
    stack->addWidget(m_content);
    setIdle(true);
}

void ChatStatusCardBody::setIdle(bool idle)
{
    m_idle = idle;
    m_idleLabel->setVisible(idle);
    m_content->setVisible(!idle);
}
