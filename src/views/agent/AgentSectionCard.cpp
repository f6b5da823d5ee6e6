#include "views/agent/AgentSectionCard.h"

#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/common/HeightCachedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The symbol is drawn at the caption's size, centred in the fixed-width icon box.
constexpr int kSectionCardSymbolSize = 11;

} // namespace

AgentSectionCard::AgentSectionCard(const QString& title, const std::optional<QString>& icon, const QColor& tint,
                                   QWidget* trailing, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_trailing(trailing)
    , m_content(content)
{
    // The padding is as wide as the corner radius, so the content never reaches the
    // rounded corners and needs no clip of its own.
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(contentSpacing);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(headerSpacing);
    if (icon) {
        m_icon = new QLabel(this);
        m_icon->setPixmap(StudioIcons::pixmap(*icon, tint, kSectionCardSymbolSize));
        m_icon->setProperty("symbol", *icon);
        m_icon->setAlignment(Qt::AlignCenter);
        m_icon->setFixedWidth(iconBoxWidth);
        header->addWidget(m_icon, 0, Qt::AlignVCenter);
    }
    m_title = new HeightCachedLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setText(title);
    // A narrow column wraps the title instead of cutting it.
    m_title->setWordWrap(true);
    m_title->setFont(StudioFonts::caption(QFont::DemiBold));
    StudioStyle::setForeground(m_title, StudioTheme::withOpacity(QColor(Qt::white), 0.92));
    // The free width goes to the title (a wrapping label wraps only as narrow as it is
    // given), so the flexible gap before the accessory is its 8-point minimum.
    header->addWidget(m_title, 1, Qt::AlignVCenter);
    header->addSpacerItem(new QSpacerItem(headerSpacing, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    if (m_trailing) {
        m_trailing->setParent(this);
        header->addWidget(m_trailing, 0, Qt::AlignVCenter);
    }
    stack->addLayout(header);

    if (m_content) {
        m_content->setParent(this);
        // Narrow content keeps to the leading edge; the card itself takes the full width.
        // (A layout centres what cannot grow unless told otherwise.)
        const bool grows = (m_content->sizePolicy().horizontalPolicy() & QSizePolicy::GrowFlag)
            && m_content->maximumWidth() == QWIDGETSIZE_MAX;
        stack->addWidget(m_content, 0, grows ? Qt::Alignment() : Qt::AlignLeft);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

AgentSectionCard::AgentSectionCard(const QString& title, const std::optional<QString>& icon, const QColor& tint,
                                   QWidget* content)
    : AgentSectionCard(title, icon, tint, nullptr, content)
{
}

void AgentSectionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    StudioStyle::paintCard(painter, rect(), cornerRadius, StudioTheme::panel(), StudioTheme::border());
}
