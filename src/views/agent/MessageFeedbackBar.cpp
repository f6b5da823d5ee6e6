/*
 * Draws two thumb buttons and keeps them in step with the engine's feedback table. A click goes
 * through rate() to the engine and touches no icon here; the icons change only in refresh(), which
 * the constructor calls once and messageFeedbackChanged triggers from then on. The bar keeps
 * references to the live state and the chat panel, so both must outlive it.
 */
#include "views/agent/MessageFeedbackBar.h"

#include "services/engine/live/ChatPanelActions.h"
#include "services/engine/live/LiveState.h"
#include "theme/StudioIcons.h"
#include "views/agent/MessageFeedbackBarModel.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

// The thumbs at the caption's size.
constexpr int kFeedbackThumbSize = 12;

QToolButton* feedbackThumbButton(const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(kFeedbackThumbSize, kFeedbackThumbSize));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The button has no text, so this name is what a screen reader can announce.
    button->setAccessibleName(tip);
    // Only the symbol: no bezel, frame or hover fill.
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
    return button;
}

void showThumb(QAbstractButton* button, const MessageFeedbackBarModel::Thumb& thumb)
{
    button->setIcon(StudioIcons::icon(thumb.symbol, thumb.color, kFeedbackThumbSize));
    // A QIcon cannot be asked which symbol or color it was drawn from, so both are also kept as
    // readable properties.
    button->setProperty("symbol", thumb.symbol);
    button->setProperty("tint", thumb.color);
}

} // namespace

MessageFeedbackBar::MessageFeedbackBar(const LiveState& live, ChatPanelActions& chatPanel, const QUuid& messageID,
                                       QWidget* parent)
    : QWidget(parent)
    , m_live(live)
    , m_chatPanel(chatPanel)
    , m_messageID(messageID)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 6);
    row->setSpacing(12);
    m_up = feedbackThumbButton(QStringLiteral("Thumbs up"), this);
    m_down = feedbackThumbButton(QStringLiteral("Thumbs down"), this);
    row->addWidget(m_up, 0, Qt::AlignVCenter);
    row->addWidget(m_down, 0, Qt::AlignVCenter);
    row->addStretch(1);

    connect(m_up, &QAbstractButton::clicked, this, [this] { rate(MessageFeedbackBarModel::thumbsUpValue); });
    connect(m_down, &QAbstractButton::clicked, this, [this] { rate(MessageFeedbackBarModel::thumbsDownValue); });
    connect(&m_live, &LiveState::messageFeedbackChanged, this, &MessageFeedbackBar::refresh);
    // The signal reports only later changes; a rating already in the table is drawn by this first
    // call.
    refresh();
}

void MessageFeedbackBar::rate(qint64 value)
{
    m_chatPanel.rateMessage(m_messageID, value);
}

void MessageFeedbackBar::refresh()
{
    namespace Model = MessageFeedbackBarModel;
    const Model::Rating rating = Model::ratingOf(m_live.messageFeedback(), m_messageID);
    showThumb(m_up, Model::thumbsUp(rating));
    showThumb(m_down, Model::thumbsDown(rating));
}
