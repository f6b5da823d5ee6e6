#include "views/common/LogTailView.h"

#include <QPlainTextDocumentLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QWheelEvent>
#include <cmath>

LogTailView::LogTailView(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    document()->setDocumentMargin(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
    viewport()->setAutoFillBackground(false);
}

void LogTailView::showLog(const QString& log)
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

QSize LogTailView::sizeHint() const
{
    return {QPlainTextEdit::sizeHint().width(), m_contentHeight};
}

QSize LogTailView::minimumSizeHint() const
{
    return {0, m_contentHeight};
}

void LogTailView::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    // Another font sets every line anew.
    if (event->type() == QEvent::FontChange)
        fitHeight(true);
}

void LogTailView::resizeEvent(QResizeEvent* event)
{
    // A view resized while hidden is told its size as it is shown, without the size it
    // had: QPlainTextEdit would take that for a new width and lay the whole log out again.
    const QSize before = event->oldSize().isValid() ? event->oldSize() : m_deliveredSize;
    m_deliveredSize = event->size();
    QResizeEvent known(event->size(), before);
    QPlainTextEdit::resizeEvent(&known);
    // A new width wraps the lines anew; a new height is only our own fitting.
    if (before.width() != event->size().width())
        fitHeight(true);
    verticalScrollBar()->setValue(0);
}

void LogTailView::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

void LogTailView::fitHeight(bool fromStart)
{
    if (fromStart) {
        ++m_fullFits;
        m_closedHeight = 0;
        m_openBlock = 0;
    }
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document()->documentLayout());
    qreal height = m_closedHeight;
    if (layout) {
        // Each block is laid out once at the current width; the blocks before the last
        // one are done for good until the text, the width or the font changes.
        for (QTextBlock block = document()->findBlockByNumber(m_openBlock); block.isValid(); block = block.next()) {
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
