#include "views/agent/LiveActivityFeedLogTerminalBlock.h"

#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"

#include <QPlainTextDocumentLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QWheelEvent>
#include <cmath>

LiveActivityFeedLogTerminalBlock::LiveActivityFeedLogTerminalBlock(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setFont(StudioFonts::monospaced(StudioFonts::caption().pointSizeF()));
    document()->setDocumentMargin(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, StudioTheme::withOpacity(StudioTheme::systemGreen(), 0.92));
    setPalette(palette);
    viewport()->setAutoFillBackground(false);
}

void LiveActivityFeedLogTerminalBlock::showLog(const QString& log)
{
    if (log == m_shown)
        return;
    if (!m_shown.isEmpty() && log.startsWith(m_shown)) {
        QTextCursor cursor(document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(log.mid(m_shown.size()));
        m_shown = log;
        fitHeight(false);
        return;
    }
    setPlainText(log);
    ++m_fullResets;
    m_shown = log;
    fitHeight(true);
}

QSize LiveActivityFeedLogTerminalBlock::sizeHint() const
{
    return {QPlainTextEdit::sizeHint().width(), m_contentHeight};
}

QSize LiveActivityFeedLogTerminalBlock::minimumSizeHint() const
{
    return {0, m_contentHeight};
}

void LiveActivityFeedLogTerminalBlock::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    // A new width wraps the lines anew; a new height is only our own fitting.
    if (event->oldSize().width() != event->size().width())
        fitHeight(true);
    verticalScrollBar()->setValue(0);
}

void LiveActivityFeedLogTerminalBlock::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

void LiveActivityFeedLogTerminalBlock::fitHeight(bool fromStart)
{
    if (fromStart) {
        m_closedHeight = 0;
        m_openBlock = 0;
    }
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document()->documentLayout());
    qreal height = m_closedHeight;
    if (layout) {
        // Each block is laid out once at the current width; the blocks before the last
        // one are done for good until the text or the width changes.
        QTextBlock block = document()->findBlockByNumber(m_openBlock);
        for (; block.isValid(); block = block.next()) {
            const qreal blockHeight = layout->blockBoundingRect(block).height();
            height += blockHeight;
            if (block.next().isValid()) {
                m_closedHeight += blockHeight;
                m_openBlock = block.blockNumber() + 1;
            }
        }
    }
    const QMargins margins = contentsMargins();
    const int fitted = int(std::ceil(height)) + margins.top() + margins.bottom() + 2 * frameWidth();
    verticalScrollBar()->setValue(0);
    if (fitted == m_contentHeight)
        return;
    m_contentHeight = fitted;
    setFixedHeight(fitted);
}
