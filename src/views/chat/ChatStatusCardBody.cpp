/*
 * Switches between an idle line and a content widget that is made at most once, by whichever comes
 * first: a call of content() or setIdle(false).
 */
#include "views/chat/ChatStatusCardBody.h"

#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"
#include "views/chat/ChatPanelText.h"

#include <QLabel>
#include <QVBoxLayout>

ChatStatusCardBody::ChatStatusCardBody(const QString& idleText, ContentMaker makeContent, QWidget* parent)
    : QWidget(parent)
    , m_makeContent(std::move(makeContent))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_idleLabel = ChatPanelText::label(idleText, StudioFonts::caption(), StudioTheme::muted(), this);
    m_idleLabel->setContentsMargins(0, 4, 0, 4);
    stack->addWidget(m_idleLabel);
    setIdle(true);
}

QWidget* ChatStatusCardBody::content()
{
    if (!m_content) {
        m_content = m_makeContent();
        // The body becomes the owner here, so the maker must return a real widget, never null.
        m_content->setParent(this);
        layout()->addWidget(m_content);
        // content() may be called while idle, so the new widget takes its visibility from m_idle,
        // which setIdle() updates before it calls content().
        m_content->setVisible(!m_idle);
    }
    return m_content;
}

void ChatStatusCardBody::setIdle(bool idle)
{
    m_idle = idle;
    m_idleLabel->setVisible(idle);
    if (!idle)
        content()->setVisible(true);
    else if (m_content)
        m_content->setVisible(false);
}
