/*
 * A checkable-looking card is built from a button whose two labels draw the text while the button
 * paints only the background and outline. Whoever owns the cards decides which is selected through
 * setSelected; a click alone changes no selection here.
 */
#include "views/games/GameEngineCard.h"

#include "theme/StudioFonts.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

GameEngineCard::GameEngineCard(const QString& id, const QString& label, const QString& detail, QWidget* parent)
    : QAbstractButton(parent), m_id(id)
{
    // The text is not painted by this class; it remains readable through the button's text().
    setCursor(Qt::PointingHandCursor);
    setText(label);
    // 160 points of content plus 12 of margin on both sides make 184; sizeHint() repeats the same
    // sum.
    setFixedWidth(160 + 24);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
    m_label = new QLabel(label, this);
    m_label->setFont(StudioFonts::caption(QFont::Bold));
    m_detail = new QLabel(detail, this);
    m_detail->setFont(StudioFonts::caption2());
    m_detail->setWordWrap(true);
    StudioStyle::setForeground(m_detail, StudioTheme::muted());
    // Clicks pass through the labels to the button beneath.
    for (QLabel* text : {m_label, m_detail})
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_label);
    column->addWidget(m_detail);
    column->addStretch(1);
}

void GameEngineCard::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QSize GameEngineCard::sizeHint() const
{
    return {160 + 24, layout()->sizeHint().height()};
}

void GameEngineCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    StudioStyle::paintCard(painter, rect(), 10,
                           m_selected ? StudioTheme::withOpacity(StudioTheme::accent(), 0.2) : StudioTheme::panel(),
                           m_selected ? StudioTheme::accent() : StudioTheme::border());
}
