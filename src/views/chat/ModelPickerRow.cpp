/*
 * Draws one list entry by hand on top of a button, which supplies the clicks, keyboard focus and
 * enabled state. The row keeps its own copy of the entry it was built from and has no setter, so a
 * changed entry needs a new widget. Status text and opacity come from ModelPickerModel, while
 * sizes come from the constants below and the font metrics. sizeHint and paintEvent must use the
 * same fonts and gaps, or the two text lines no longer fit the row.
 */
#include "views/chat/ModelPickerRow.h"

#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kPickerRowPadX = 12;
constexpr int kPickerRowPadY = 8;
constexpr int kPickerRowSpacing = 8;
constexpr int kPickerRowLineGap = 2;
constexpr int kPickerDotSize = 7;
constexpr int kPickerCheckSize = 12;
constexpr int kPickerBadgePadX = 6;
constexpr int kPickerBadgePadY = 2;

// Shared by measuring and painting, so the row's height always follows the font the name is drawn
// in.
QFont pickerRowNameFont()
{
    return StudioFonts::subheadline(QFont::Medium);
}

} // namespace

ModelPickerRow::ModelPickerRow(const ModelPickerModel::Row& row, QWidget* parent)
    : QAbstractButton(parent)
    , m_row(row)
{
    // A disabled button emits no clicked, and paintEvent also leaves out the hover and focus
    // highlight for it.
    setEnabled(!row.excluded);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Makes Qt repaint the row when the pointer enters or leaves, which the underMouse test in
    // paintEvent relies on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(row.profile.name);
    setAccessibleName(row.profile.name);
    // subtitle reads m_row, which the initialiser list has already filled.
    setAccessibleDescription(subtitle());
}

// A note on the entry takes precedence over the standard text for its excluded and online flags.
QString ModelPickerRow::subtitle() const
{
    return m_row.note.isEmpty() ? ModelPickerModel::subtitle(m_row.excluded, m_row.online) : m_row.note;
}

qreal ModelPickerRow::rowOpacity() const
{
    return ModelPickerModel::rowOpacity(m_row.excluded, m_row.online);
}

// The height is two text lines, the gap of 2 and the padding of 8 above and below: fonts 16 and 13
// high give 16 + 2 + 13 + 16 = 47. The width is just a preference, as the row expands sideways.
QSize ModelPickerRow::sizeHint() const
{
    const int height = QFontMetrics(pickerRowNameFont()).height() + kPickerRowLineGap
        + QFontMetrics(StudioFonts::caption2()).height() + 2 * kPickerRowPadY;
    return {300, height};
}

// Room for the padding and the dot, 2 * 12 + 7 = 31. The text can shrink to nothing because it is
// elided.
QSize ModelPickerRow::minimumSizeHint() const
{
    return {2 * kPickerRowPadX + kPickerDotSize, sizeHint().height()};
}

void ModelPickerRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Applies to all that follows, so the highlight, dot, badge and texts fade together.
    painter.setOpacity(rowOpacity());
    if (isEnabled() && (underMouse() || hasFocus()))
        painter.fillRect(rect(), QColor::fromRgbF(1, 1, 1, 0.05));

    const QRect content = rect().adjusted(kPickerRowPadX, kPickerRowPadY, -kPickerRowPadX, -kPickerRowPadY);
    const int centreY = content.center().y();
    const QColor muted = StudioTheme::muted();
    const QColor dimMuted = StudioTheme::withOpacity(muted, 0.85);

    const QColor dot = m_row.online ? StudioTheme::systemGreen()
                                    : StudioTheme::withOpacity(StudioTheme::systemOrange(), 0.7);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    painter.drawEllipse(QRectF(content.left(), centreY - kPickerDotSize / 2.0, kPickerDotSize, kPickerDotSize));

    // Trailing items first, so the texts take what is left.
    int right = content.right() + 1;
    if (m_row.selected) {
        const QPixmap check = StudioIcons::pixmap(QStringLiteral("checkmark"), StudioTheme::systemGreen(),
                                                  kPickerCheckSize);
        right -= kPickerCheckSize;
        painter.drawPixmap(right, centreY - kPickerCheckSize / 2, check);
        right -= kPickerRowSpacing;
    }
    const QFont captionFont = StudioFonts::caption2();
    const QFontMetrics captionMetrics(captionFont);
    if (!m_row.profile.qualityTag.isEmpty()) {
        const int badgeWidth = captionMetrics.horizontalAdvance(m_row.profile.qualityTag) + 2 * kPickerBadgePadX;
        const int badgeHeight = captionMetrics.height() + 2 * kPickerBadgePadY;
        const QRect badge(right - badgeWidth, centreY - badgeHeight / 2, badgeWidth, badgeHeight);
        StudioStyle::paintCard(painter, badge, 4, StudioTheme::panel(), StudioTheme::panel());
        painter.setFont(captionFont);
        painter.setPen(muted);
        painter.drawText(badge, Qt::AlignCenter, m_row.profile.qualityTag);
        right = badge.left() - kPickerRowSpacing;
    }

    const int textLeft = content.left() + kPickerDotSize + kPickerRowSpacing;
    // Text starts at 12 + 7 + 8 = 27, so a limit of 218 leaves 191. In a very narrow row the
    // difference would be negative, and it is held at 0.
    const int textWidth = std::max(0, right - textLeft);
    const QFont nameFont = pickerRowNameFont();
    const QFontMetrics nameMetrics(nameFont);
    // Name and status line are centred as one block, so both sit evenly around the middle of the
    // dot and the badge.
    const int stackHeight = nameMetrics.height() + kPickerRowLineGap + captionMetrics.height();
    const int top = centreY - stackHeight / 2;

    painter.setFont(nameFont);
    // Text is drawn with the pen, and the dot switched the pen off, so a pen has to be set before
    // the name is drawn.
    painter.setPen(m_row.excluded ? muted : StudioTheme::primaryText());
    painter.drawText(QRect(textLeft, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(m_row.profile.name, Qt::ElideRight, textWidth));

    painter.setFont(captionFont);
    painter.setPen(m_row.online && !m_row.excluded ? muted : dimMuted);
    painter.drawText(QRect(textLeft, top + nameMetrics.height() + kPickerRowLineGap, textWidth, captionMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, captionMetrics.elidedText(subtitle(), Qt::ElideRight, textWidth));
}
