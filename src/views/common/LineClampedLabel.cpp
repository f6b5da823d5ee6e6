#include "views/common/LineClampedLabel.h"

#include "theme/StudioTheme.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace {

// The natural width hint stops here, so a long text asks for a sensible width and
// wraps instead.
constexpr int kClampedLabelWidthHint = 480;

} // namespace

LineClampedLabel::LineClampedLabel(const QString& text, int maxLines, QWidget* parent)
    : WrappedTextWidget(parent), m_text(text), m_maxLines(qMax(1, maxLines)), m_color(StudioTheme::primaryText())
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(m_text);
}

void LineClampedLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    const int linesBefore = hasFixedWidthHint() && isPlaced() ? shownLineCount(width()) : -1;
    m_text = text;
    forgetMeasures();
    setAccessibleName(m_text);
    geometryMayChange(linesBefore);
    update();
}

void LineClampedLabel::setHeightHeld(bool held)
{
    if (held == isHeightHeld())
        return;
    m_heldLines = held ? shownLineCount(width()) : -1;
    updateGeometry();
}

void LineClampedLabel::setWidthFromLayout(bool fromLayout)
{
    if (fromLayout == m_widthFromLayout)
        return;
    m_widthFromLayout = fromLayout;
    updateGeometry();
}

void LineClampedLabel::geometryMayChange(int linesBefore)
{
    // With a fixed natural width the hints are the lines at the width the label has (a
    // held label's: the most it held): a new text that keeps them changes nothing the
    // layout reads.
    if (hasFixedWidthHint() && isPlaced()) {
        const int lines = shownLineCount(width());
        if (isHeightHeld() ? lines <= m_heldLines : lines == linesBefore)
            return;
    }
    updateGeometry();
}

void LineClampedLabel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void LineClampedLabel::setLineAlignment(Qt::Alignment alignment)
{
    m_lineAlignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void LineClampedLabel::forgetMeasures()
{
    m_lines.clear();
    m_naturalWidth = -1;
    m_hintWidth = -1;
}

QStringList LineClampedLabel::displayedLines(int width) const
{
    return m_lines.at(qMax(1, width), [this](int measured) { return layoutLines(measured); });
}

QStringList LineClampedLabel::layoutLines(int width) const
{
    QStringList lines;
    if (m_text.isEmpty())
        return lines;
    QString flowing = m_text;
    flowing.replace(QLatin1Char('\n'), QChar::LineSeparator);

    QTextLayout layout(flowing, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    bool more = false;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == m_maxLines - 1) {
            // The last line shown takes the rest of the text, cut to the width.
            const QString rest = flowing.mid(line.textStart()).replace(QChar::LineSeparator, QLatin1Char(' '));
            more = line.textStart() + line.textLength() < flowing.size();
            const QString shown = more ? QFontMetrics(font()).elidedText(rest, Qt::ElideRight, width)
                                       : rest;
            lines.append(shown.trimmed());
            break;
        }
        lines.append(flowing.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed());
    }
    layout.endLayout();
    return lines;
}

int LineClampedLabel::shownLineCount(int width) const
{
    // The layouts around ask the height at many widths after each new text; most
    // answers follow from the text's one-line width without breaking it into lines.
    if (m_maxLines == 1)
        return 1;
    if (!m_text.contains(QLatin1Char('\n'))) {
        const qreal natural = naturalWidth();
        // A glyph may reach past its advance at the end of a line: a width that only
        // just holds the text is left to the line breaking.
        if (natural + QFontMetrics(font()).averageCharWidth() <= width)
            return 1;
        if (m_maxLines == 2 && natural > width)
            return 2;
    }
    return int(qMax<qsizetype>(1, displayedLines(width).size()));
}

qreal LineClampedLabel::naturalWidth() const
{
    // Spaces at the end of a line take no room in it.
    if (m_naturalWidth < 0) {
        qsizetype end = m_text.size();
        while (end > 0 && m_text.at(end - 1).isSpace())
            --end;
        m_naturalWidth = QFontMetricsF(font()).horizontalAdvance(m_text.left(end));
    }
    return m_naturalWidth;
}

int LineClampedLabel::heightForWidth(int width) const
{
    int count = shownLineCount(width);
    if (isHeightHeld()) {
        m_heldLines = qMax(m_heldLines, count);
        count = m_heldLines;
    }
    return count * QFontMetrics(font()).lineSpacing();
}

QSize LineClampedLabel::sizeHint() const
{
    if (m_hintWidth < 0)
        m_hintWidth = qMin(kClampedLabelWidthHint, QFontMetrics(font()).horizontalAdvance(m_text.left(200)) + 1);
    const int natural = hasFixedWidthHint() ? kClampedLabelWidthHint : m_hintWidth;
    return {natural, heightForWidth(natural)};
}

QSize LineClampedLabel::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QStringLiteral("W…")), metrics.lineSpacing()};
}

void LineClampedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_color);
    const QFontMetrics metrics(font());
    int top = 0;
    for (const QString& line : displayedLines(width())) {
        painter.drawText(QRect(0, top, width(), metrics.lineSpacing()), m_lineAlignment | Qt::AlignVCenter, line);
        top += metrics.lineSpacing();
    }
}
