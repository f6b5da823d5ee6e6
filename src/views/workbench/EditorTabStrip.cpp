/*
 * Draws the whole row of tabs in one widget and finds the tab under the mouse by arithmetic.
 * setTabs measures the titles and stores each tab's right edge in m_right, in unscrolled
 * coordinates; tabRect, closeRect and tabAt derive positions from those edges and m_scroll, so
 * painting and clicking agree. setScroll clamps the offset and is run again whenever the titles or
 * the width change. A click is a press remembered in m_pressed and a release on the same part,
 * reported by index.
 */
#include "views/workbench/EditorTabStrip.h"

#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

namespace {

// A tab: 12 points either side, the title, 6 points, the close mark; 8 points above and
// below the taller of the two.
constexpr int kSide = 12;
constexpr int kVertical = 8;
constexpr int kGap = 6;
constexpr int kMark = 9;      // the drawn close mark
constexpr int kMarkBox = 13;  // the close mark's clickable square
// What one notch of the wheel scrolls: three steps of 20 points.
constexpr int kNotch = 60;

} // namespace

EditorTabStrip::EditorTabStrip(QWidget* parent)
    : QWidget(parent)
    , m_font(StudioFonts::caption())
    , m_closeMark(StudioIcons::pixmap(QStringLiteral("xmark"), StudioTheme::primaryText(), kMark))
{
    setFont(m_font);
    setMouseTracking(true);
    // Qt no longer clears the background with this set, so paintEvent has to fill the whole dirty
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Only as wide as the editor gives it: the tabs beyond scroll.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // A font 16 high gives 8 + 16 + 8 = 32; a font lower than 13 gives 29, set by the close box.
    m_height = kVertical + std::max(QFontMetrics(m_font).height(), kMarkBox) + kVertical;
}

QColor EditorTabStrip::tabColor(bool selected)
{
    return selected ? StudioTheme::editor() : StudioTheme::panel();
}

int EditorTabStrip::titleWidth(const QString& title)
{
    // Widths are cached by title and hold for m_font alone: a change of font would have to clear
    // them.
    if (const auto found = m_widths.constFind(title); found != m_widths.cend())
        return *found;
    const int width = QFontMetrics(m_font).horizontalAdvance(title);
    m_widths.insert(title, width);
    return width;
}

void EditorTabStrip::setTabs(const QStringList& titles, int current)
{
    if (current < 0 || current >= titles.size())
        current = -1;
    // With the same titles the edges still hold, so a mere change of selection keeps the scroll
    // offset and a press in progress.
    if (titles == m_titles) {
        if (current != m_current) {
            m_current = current;
            update();
        }
        return;
    }
    // Titles no longer shown are forgotten once they outnumber the shown ones.
    if (m_widths.size() > 2 * titles.size() + 64) {
        QHash<QString, int> kept;
        for (const QString& title : titles) {
            if (const auto found = m_widths.constFind(title); found != m_widths.cend())
                kept.insert(title, *found);
        }
        m_widths.swap(kept);
    }
    m_titles = titles;
    m_current = current;
    m_right.resize(titles.size());
    int right = 0;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        // A title 40 wide makes a tab of 12 + 40 + 6 + 13 + 12 = 83; a second one of 60 adds 103,
        // so m_right holds 83 and 186.
        right += kSide + titleWidth(titles.at(i)) + kGap + kMarkBox + kSide;
        m_right[i] = right;
    }
    // The pressed index may now mean another tab, so the press is dropped.
    m_pressed = -1;
    setScroll(m_scroll);
    updateGeometry();
    update();
}

QRect EditorTabStrip::tabRect(int index) const
{
    if (index < 0 || index >= m_right.size())
        return {};
    const int left = index == 0 ? 0 : m_right.at(index - 1);
    return QRect(left - m_scroll, 0, m_right.at(index) - left, m_height);
}

QRect EditorTabStrip::closeRect(int index) const
{
    const QRect tab = tabRect(index);
    if (tab.isNull())
        return {};
    // QRect::right() is the last column inside, hence the + 1: for a tab from 0 to 83 the box
    // starts at 83 - 12 - 13 = 58, right after the title and the gap.
    return QRect(tab.right() + 1 - kSide - kMarkBox, tab.top() + (m_height - kMarkBox) / 2, kMarkBox, kMarkBox);
}

int EditorTabStrip::tabAt(const QPoint& point) const
{
    if (point.y() < 0 || point.y() >= m_height)
        return -1;
    const int x = point.x() + m_scroll;
    if (x < 0)
        return -1;
    // Finds the first right edge beyond x. With edges 83 and 186, x = 82 gives tab 0, 83 gives tab
    // 1 and 186 gives -1.
    const auto found = std::upper_bound(m_right.cbegin(), m_right.cend(), x);
    return found == m_right.cend() ? -1 : int(found - m_right.cbegin());
}

QSize EditorTabStrip::sizeHint() const
{
    return QSize(rowWidth(), m_height);
}

QSize EditorTabStrip::minimumSizeHint() const
{
    return QSize(0, m_height);
}

void EditorTabStrip::setScroll(int offset)
{
    // The inner max keeps the upper limit at 0 when the tabs fit, as std::clamp needs its limits
    // in order.
    const int clamped = std::clamp(offset, 0, std::max(0, rowWidth() - width()));
    if (clamped == m_scroll)
        return;
    m_scroll = clamped;
    update();
}

void EditorTabStrip::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    painter.fillRect(dirty, StudioTheme::panel());
    if (m_titles.isEmpty())
        return;
    painter.setFont(m_font);
    painter.setPen(StudioTheme::primaryText());
    const qreal ratio = m_closeMark.devicePixelRatio();
    // The pixmap's size is in device pixels: 18 at a ratio of 2 is drawn 9 wide.
    const QSize mark((QSizeF(m_closeMark.size()) / ratio).toSize());
    // Only the tabs in the dirty part of the strip are drawn; none when it lies past them.
    const int first = tabAt(QPoint(dirty.left(), 0));
    for (int i = first < 0 ? count() : first; i < count(); ++i) {
        const QRect tab = tabRect(i);
        if (tab.left() > dirty.right())
            break;
        if (i == m_current)
            painter.fillRect(tab, tabColor(true));
        const QRect text(tab.left() + kSide, tab.top(), tab.width() - 2 * kSide - kGap - kMarkBox, tab.height());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, m_titles.at(i));
        const QRect close = closeRect(i);
        painter.drawPixmap(QRect(QPoint(close.center().x() - mark.width() / 2 + 1, close.center().y() - mark.height() / 2 + 1),
                                 mark),
                           m_closeMark);
    }
}

void EditorTabStrip::mousePressEvent(QMouseEvent* event)
{
    // Taken here so that the release comes back to the strip, wherever the press was.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    m_pressed = tabAt(at);
    m_pressedClose = m_pressed >= 0 && closeRect(m_pressed).contains(at);
    event->setAccepted(m_pressed >= 0);
}

void EditorTabStrip::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before a signal goes out, since its handler may lead back to setTabs; the release of
    // another button ends the press too.
    const int pressed = std::exchange(m_pressed, -1);
    if (event->button() != Qt::LeftButton || pressed < 0) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // A press completes on the part it began on: the close mark or the tab.
    const QPoint at = event->position().toPoint();
    if (m_pressedClose) {
        if (closeRect(pressed).contains(at))
            Q_EMIT closeClicked(pressed);
    } else if (tabRect(pressed).contains(at)) {
        Q_EMIT tabClicked(pressed);
    }
}

void EditorTabStrip::mouseMoveEvent(QMouseEvent* event)
{
    const bool onTab = tabAt(event->position().toPoint()) >= 0;
    if (onTab != (cursor().shape() == Qt::PointingHandCursor)) {
        if (onTab)
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }
    QWidget::mouseMoveEvent(event);
}

void EditorTabStrip::wheelEvent(QWheelEvent* event)
{
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    int delta = 0;
    // Pixel deltas are used as they are; otherwise an angle of 120, one notch, becomes 60. The
    // larger axis counts, so a vertical wheel moves the row sideways.
    if (!pixels.isNull())
        delta = std::abs(pixels.x()) > std::abs(pixels.y()) ? pixels.x() : pixels.y();
    else
        delta = (std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y()) * kNotch / 120;
    const int before = m_scroll;
    setScroll(m_scroll - delta);
    // At either end the event is left unaccepted, so a parent can scroll instead.
    event->setAccepted(m_scroll != before);
}

void EditorTabStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    setScroll(m_scroll);
}
