/*
 * Paints a column of line numbers from three inputs: the line count, the row height and the set of
 * highlighted lines. The scroll bar works in pixels and its range follows from the content height
 * and the viewport height, so a change to either has to pass through updateScrollRange. The
 * setters store the value, refit the range where it is affected and ask for a repaint; paintEvent
 * then works out the rows in sight from the scroll offset.
 */
#include "views/workbench/CodeGutterView.h"

#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"
#include "theme/SyntaxPalette.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <limits>

namespace {

constexpr int kVerticalPadding = 8;
// The numbers sit right-aligned in the first 44 points; the rest is padding.
constexpr int kNumberFrame = 44;

} // namespace

CodeGutterView::CodeGutterView(int rowHeight, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_rowHeight(std::max(1, rowHeight))
{
    setFixedWidth(kWidth);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setFont(StudioFonts::monospaced(12));
    verticalScrollBar()->setSingleStep(m_rowHeight);
    updateScrollRange();
}

void CodeGutterView::setLineCount(qsizetype count)
{
    count = std::max<qsizetype>(1, count);
    if (count == m_lineCount)
        return;
    m_lineCount = count;
    updateScrollRange();
    viewport()->update();
}

void CodeGutterView::setRowHeight(int height)
{
    // Painting divides by the row height, so zero must not get through.
    height = std::max(1, height);
    if (height == m_rowHeight)
        return;
    m_rowHeight = height;
    verticalScrollBar()->setSingleStep(m_rowHeight);
    updateScrollRange();
    viewport()->update();
}

void CodeGutterView::setHighlightLines(const QSet<int>& lines)
{
    m_highlightLines = lines;
    viewport()->update();
}

void CodeGutterView::updateScrollRange()
{
    // Counted in 64 bits, since lines times row height can pass the int limit; the scroll bar
    // takes an int, so the range is capped there.
    const qint64 content = qint64(m_lineCount) * m_rowHeight + 2 * kVerticalPadding;
    const qint64 overflow = std::max<qint64>(0, content - viewport()->height());
    verticalScrollBar()->setRange(0, int(std::min<qint64>(overflow, std::numeric_limits<int>::max())));
    verticalScrollBar()->setPageStep(viewport()->height());
}

void CodeGutterView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void CodeGutterView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), StudioTheme::editor());
    painter.fillRect(viewport()->rect(), QColor::fromRgbF(0, 0, 0, 0.25f));
    const int offset = verticalScrollBar()->value();
    // With rows 18 high, an offset of 100 and a viewport 200 high, this gives rows 5 (92 / 18) to
    // 16 (292 / 18); row 5 starts at -2, partly scrolled out.
    const qint64 firstRow = std::max<qint64>(0, (offset - kVerticalPadding) / m_rowHeight);
    const qint64 lastRow = std::min<qint64>(m_lineCount - 1,
                                            (offset + viewport()->height() - kVerticalPadding) / m_rowHeight);
    painter.setPen(StudioTheme::muted());
    for (qint64 row = firstRow; row <= lastRow; ++row) {
        const int top = int(kVerticalPadding + row * m_rowHeight - offset);
        const QRect rowRect(0, top, viewport()->width(), m_rowHeight);
        const int line = int(row + 1);
        const QColor background = SyntaxPalette::lineBackground(line, m_highlightLines);
        if (background.alpha() > 0)
            painter.fillRect(rowRect, background);
        const QRect numberRect(0, top, kNumberFrame, m_rowHeight);
        painter.drawText(numberRect, Qt::AlignRight | Qt::AlignVCenter, QString::number(line));
    }
}
