/*
 * Lays out the icon, title, detail and optional stop button once, in the constructor, and draws
 * the rounded box behind them in paintEvent(). Both get their look from style(): the constructor
 * uses its icon and tint, and painting asks it again with the stored severity for background,
 * border colour and border width. The height depends on the width, because the detail text wraps,
 * so heightForWidth() passes the question on to the layout.
 */
#include "views/common/AgentErrorBanner.h"

#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kBannerPadding = 12;
constexpr qreal kBannerRadius = 12;

} // namespace

AgentErrorBanner::Style AgentErrorBanner::style(AgentBannerSeverity severity)
{
    using namespace StudioTheme;
    if (severity == AgentBannerSeverity::status) {
        const QColor orange = systemOrange();
        return {QStringLiteral("clock.arrow.circlepath"), orange, withOpacity(orange, 0.10), withOpacity(orange, 0.35),
                1.0};
    }
    const QColor red = systemRed();
    return {QStringLiteral("exclamationmark.triangle.fill"), red, withOpacity(red, 0.14), withOpacity(red, 0.55), 1.5};
}

AgentErrorBanner::AgentErrorBanner(const QString& title, const QString& detail, AgentBannerSeverity severity,
                                   std::function<void()> onStop, QWidget* parent)
    : QWidget(parent)
    , m_severity(severity)
{
    const Style look = style(severity);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kBannerPadding, kBannerPadding, kBannerPadding, kBannerPadding);
    column->setSpacing(8);

    auto* headline = new QHBoxLayout;
    headline->setSpacing(8);
    const int iconSize = QFontMetrics(StudioFonts::body()).height();
    auto* icon = new QLabel(this);
    icon->setPixmap(StudioIcons::pixmap(look.icon, look.tint, iconSize));
    headline->addWidget(icon);
    m_title = new QLabel(title, this);
    // With QLabel's default automatic format, text that looks like HTML would be rendered as
    // markup; plain text shows a title containing tags as it was given.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(StudioFonts::subheadline(QFont::DemiBold));
    StudioStyle::setForeground(m_title, look.tint);
    headline->addWidget(m_title);
    headline->addStretch(1);
    if (onStop) {
        m_stop = new QPushButton(QStringLiteral("Stop"), this);
        m_stop->setFont(StudioFonts::caption(QFont::DemiBold));
        StudioStyle::setForeground(m_stop, look.tint);
        m_stop->setCursor(Qt::PointingHandCursor);
        // The callable moves into the connection, which keeps it as long as the button can be
        // clicked; the parameter must not be used after this line.
        connect(m_stop, &QPushButton::clicked, this, [onStop = std::move(onStop)] { onStop(); });
        headline->addWidget(m_stop);
    }
    column->addLayout(headline);

    m_detail = new QLabel(detail, this);
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setWordWrap(true);
    m_detail->setFont(StudioFonts::caption());
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    StudioStyle::setForeground(m_detail, StudioTheme::withOpacity(QColor(Qt::white), 0.85));
    column->addWidget(m_detail);
}

int AgentErrorBanner::heightForWidth(int width) const
{
    // The layout's total includes its margins, so a narrower banner reports the extra lines of the
    // detail. Without a layout, -1 is Qt's value for no width-dependent height.
    return layout() ? layout()->totalHeightForWidth(width) : -1;
}

void AgentErrorBanner::paintEvent(QPaintEvent* event)
{
    (void)event;
    const Style look = style(m_severity);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so half the border would fall outside the widget and be
    // clipped. A border of 1.5 insets the shape by 0.75, which puts its outer edge on the widget's
    // edge.
    const qreal inset = look.borderWidth / 2;
    const QRectF shape = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(shape, kBannerRadius, kBannerRadius);
    painter.fillPath(path, look.background);
    painter.setPen(QPen(look.border, look.borderWidth));
    painter.drawPath(path);
}
