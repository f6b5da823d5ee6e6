#include "views/chat/ChatStatusToolLog.h"

#include "services/engine/live/LiveState.h"
#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"
#include "views/chat/ChatStatusRules.h"
#include "views/common/LogTailView.h"

#include <QTimer>
#include <QVBoxLayout>
#include <utility>

ChatStatusToolLog::ChatStatusToolLog(const LiveState& live, QWidget* parent)
    : QWidget(parent)
    , m_live(live)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    m_text = new LogTailView(this);
    // The engine keeps the newest part of the log: a cut front loses its lines only.
    m_text->setFollowsCutFront(true);
    // Mouse selection only: keyboard selection would draw a text cursor in the card.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setFont(StudioFonts::monospaced(13));
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::Text, StudioTheme::muted());
    m_text->setPalette(palette);
    stack->addWidget(m_text);

    m_pending = new QTimer(this);
    m_pending->setSingleShot(true);
    m_pending->setInterval(kRefreshMs);
    // A card that waits hidden lays out none of the output meanwhile: it catches up
    // when shown.
    connect(m_pending, &QTimer::timeout, this, [this] {
        m_stale = !isVisible();
        if (!m_stale)
            refresh();
    });
    connect(&m_live, &LiveState::terminalLogChanged, this, [this] {
        if (!m_pending->isActive())
            m_pending->start();
    });
    refresh();
}

void ChatStatusToolLog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (std::exchange(m_stale, false))
        refresh();
}

void ChatStatusToolLog::refresh()
{
    m_pending->stop();
    m_stale = false;
    m_text->showLog(ChatStatusRules::toolLogText(m_live.terminalLog()));
}
