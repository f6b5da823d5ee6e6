#include "views/chat/ChatStatusToolLog.h"

#include "services/engine/live/LiveState.h"
#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"
#include "views/chat/ChatStatusRules.h"
#include "views/common/SelectableTextView.h"

#include <QTimer>
#include <QVBoxLayout>

ChatStatusToolLog::ChatStatusToolLog(const LiveState& live, QWidget* parent)
    : QWidget(parent)
    , m_live(live)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    m_text = new SelectableTextView(SelectableTextView::Wrap::widgetWidth, 0, this);
    m_text->setFont(StudioFonts::monospaced(13));
    m_text->setTextColor(StudioTheme::muted());
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->viewport()->setAutoFillBackground(false);
    m_text->setStyleSheet(QStringLiteral("background: transparent;"));
    stack->addWidget(m_text);

    m_pending = new QTimer(this);
    m_pending->setSingleShot(true);
    m_pending->setInterval(kRefreshMs);
    connect(m_pending, &QTimer::timeout, this, &ChatStatusToolLog::refresh);
    connect(&m_live, &LiveState::terminalLogChanged, this, [this] {
        if (!m_pending->isActive())
            m_pending->start();
    });
    refresh();
}

void ChatStatusToolLog::refresh()
{
    m_pending->stop();
    const QString text = ChatStatusRules::toolLogText(m_live.terminalLog());
    if (m_text->content() != text)
        m_text->setContent(text);
}
