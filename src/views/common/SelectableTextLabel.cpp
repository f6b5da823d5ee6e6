/*
 * Lays text out with QTextLayout and paints, measures and hit-tests from that same layout. The
 * layout for the last width asked for is kept, and heights go through a cache of their own; a
 * change of text drops both. The selection is a pair of text positions, the anchor and the moving
 * end, which mouse, keyboard and menu all change through select(). It is applied only while
 * painting, so selecting never lays the text out again. Finished mouse selections go to the
 * primary selection, explicit copies to the clipboard.
 */
#include "views/common/SelectableTextLabel.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace {

// What a double click takes for one word.
bool isWordCharacter(QChar character)
{
    return character.isLetterOrNumber() || character == QLatin1Char('_');
}

} // namespace

SelectableTextLabel::SelectableTextLabel(const QString& text, QWidget* parent)
    : WrappedTextWidget(parent)
    , m_text(text)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
    setAccessibleName(m_text);
}

// Defined here because the header only forward-declares QTextLayout, and the unique_ptr needs the
// complete type to delete it.
SelectableTextLabel::~SelectableTextLabel() = default;

void SelectableTextLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // Positions in the old text may lie past the end of the new one. Setting an equal text returns
    // earlier and so keeps the selection.
    m_anchor = m_position = 0;
    setAccessibleName(m_text);
    // Comes before updateGeometry(), so that a parent layout asking for the height again gets one
    // measured from the new text.
    forgetMeasures();
    updateGeometry();
    update();
}

void SelectableTextLabel::setTextColor(const QColor& color)
{
    m_color = color;
    update();
}

QString SelectableTextLabel::selectedText() const
{
    // The anchor may lie after the position when the drag went backwards: anchor 7 and position 3
    // give 4 characters from 3.
    const int start = std::min(m_anchor, m_position);
    return m_text.mid(start, std::abs(m_position - m_anchor));
}

void SelectableTextLabel::selectAll()
{
    select(0, int(m_text.size()));
}

int SelectableTextLabel::heightForWidth(int width) const
{
    return m_heights.at(width, [this](int measured) {
        const QTextLayout& layout = layoutAt(measured);
        if (layout.lineCount() == 0)
            return 0;
        const QTextLine last = layout.lineAt(layout.lineCount() - 1);
        // Rounded up so that the last line is not cut: a last line at 32 with a height of 16.5
        // ends at 48.5 and gives 49.
        return int(std::ceil(last.y() + last.height()));
    });
}

QSize SelectableTextLabel::sizeHint() const
{
    // Before the widget has a width, the height is worked out for 400.
    const int width = this->width() > 0 ? this->width() : 400;
    return {width, heightForWidth(width)};
}

QSize SelectableTextLabel::minimumSizeHint() const
{
    return {40, sizeHint().height()};
}

// The reference holds only until a call with another width or forgetMeasures() replaces the
// layout, so callers use it at once and do not store it.
const QTextLayout& SelectableTextLabel::layoutAt(int width) const
{
    // The row that shows the label measures it at the width it then gets: that layout
    // is the one painted.
    if (m_laidOut && m_laidOutWidth == width)
        return *m_laidOut;
    // Line breaks become line separators of the one layout, which keeps the text's
    // positions as they are.
    QString flowing = m_text;
    flowing.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(flowing, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    qreal top = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        // A width of zero or less is laid out as 1, so the lines always get a positive width.
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, top));
        top += line.height();
    }
    layout->endLayout();
    m_laidOut = std::move(layout);
    m_laidOutWidth = width;
    return *m_laidOut;
}

const QTextLayout& SelectableTextLabel::shownLayout() const
{
    return layoutAt(width());
}

int SelectableTextLabel::positionAt(const QPoint& point) const
{
    const QTextLayout& layout = shownLayout();
    for (int index = 0; index < layout.lineCount(); ++index) {
        const QTextLine line = layout.lineAt(index);
        // The first line whose bottom lies below the point wins, so a point above the text falls
        // in the first line. A point below the last line gives the end of the text.
        if (point.y() < line.y() + line.height())
            return line.xToCursor(point.x());
    }
    return int(m_text.size());
}

void SelectableTextLabel::select(int anchor, int position)
{
    if (anchor == m_anchor && position == m_position)
        return;
    m_anchor = anchor;
    m_position = position;
    update();
}

void SelectableTextLabel::copyTo(bool primarySelection) const
{
    const QString selected = selectedText();
    // An empty selection leaves the clipboard's content alone, so a plain click, which ends in
    // copyTo(true), does not wipe the primary selection.
    if (selected.isEmpty())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (primarySelection && !clipboard->supportsSelection())
        return;
    clipboard->setText(selected, primarySelection ? QClipboard::Selection : QClipboard::Clipboard);
}

void SelectableTextLabel::forgetMeasures()
{
    // The heights were read from layouts of the same text and font, so both go together.
    m_laidOut.reset();
    m_heights.clear();
}

void SelectableTextLabel::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setPen(m_color.isValid() ? m_color : palette().color(QPalette::WindowText));
    QList<QTextLayout::FormatRange> selections;
    if (m_anchor != m_position) {
        QTextLayout::FormatRange range;
        range.start = std::min(m_anchor, m_position);
        range.length = std::abs(m_position - m_anchor);
        range.format.setBackground(palette().brush(QPalette::Highlight));
        range.format.setForeground(palette().brush(QPalette::HighlightedText));
        selections.append(range);
    }
    shownLayout().draw(&painter, QPointF(0, 0), selections, event->rect());
}

void SelectableTextLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int position = positionAt(event->position().toPoint());
    m_dragging = true;
    select(position, position);
}

void SelectableTextLabel::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    select(m_anchor, positionAt(event->position().toPoint()));
}

void SelectableTextLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_dragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    // What the mouse selects is the primary selection, as everywhere on X11.
    copyTo(true);
}

void SelectableTextLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_text.isEmpty()) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // Past the last line the position equals the text's length, which has no character; it is
    // pulled back to the last one so the code below can take at least one.
    const int at = std::min(positionAt(event->position().toPoint()), int(m_text.size()) - 1);
    int start = at;
    int end = at;
    // In "foo, bar", position 5 grows to 5..8, "bar". Position 3, the comma, reaches back to 0..3,
    // "foo", since the character before it belongs to a word. Position 4, the space, has no word
    // on either side and takes 4..5.
    while (start > 0 && isWordCharacter(m_text.at(start - 1)))
        --start;
    while (end < m_text.size() && isWordCharacter(m_text.at(end)))
        ++end;
    // Between words: the one character under the pointer.
    if (start == end)
        end = start + 1;
    // With the flag off, moving the pointer before the second release does not change the selected
    // word, and that release does not copy again.
    m_dragging = false;
    select(start, end);
    copyTo(true);
}

void SelectableTextLabel::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copyTo(false);
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SelectableTextLabel::contextMenuEvent(QContextMenuEvent* event)
{
    // popup() returns while the menu is still open, so the menu lives on the heap and deletes
    // itself on closing.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copy = menu->addAction(tr("Copy"), this, [this] { copyTo(false); });
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(m_anchor != m_position);
    QAction* all = menu->addAction(tr("Select All"), this, [this] { selectAll(); });
    all->setShortcut(QKeySequence::SelectAll);
    menu->popup(event->globalPos());
}
