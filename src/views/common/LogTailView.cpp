#include "views/common/LogTailView.h"

#include <QCoreApplication>
#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QScrollArea>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QWheelEvent>
#include <algorithm>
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
    // Nothing is typed here: the edits that follow the log keep no undo history.
    document()->setUndoRedoEnabled(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
    viewport()->setAutoFillBackground(false);
}

namespace {

// How much of a capped log's front a search looks at, and how many places it tries.
constexpr qsizetype kFrontProbe = 256;
constexpr int kFrontTries = 4;

// The first line start in `text` at or after `from` and before `before`, else `from`
// itself moved off the second half of a surrogate pair.
qsizetype lineStartFrom(const QString& text, qsizetype from, qsizetype before)
{
    if (from == 0)
        return 0;
    const qsizetype newline = text.indexOf(u'\n', from - 1);
    if (newline >= 0 && newline + 1 < before)
        return newline + 1;
    return from < before && text.at(from).isLowSurrogate() ? from + 1 : from;
}

// Where the part of `log` a view lays out at once begins: its start when it is short
// enough, else the first line start among its newest characters.
qsizetype tailStart(const QString& log)
{
    if (log.size() <= LogTailView::passCharacters)
        return 0;
    return lineStartFrom(log, log.size() - LogTailView::passCharacters, log.size());
}

} // namespace

qsizetype LogTailView::cutFront(const QString& shown, const QString& log)
{
    if (log.size() < kFrontProbe || shown.size() <= kFrontProbe)
        return -1;
    const QStringView probe = QStringView(log).first(kFrontProbe);
    // What is left of the text shown is no longer than the log.
    qsizetype from = std::max<qsizetype>(1, shown.size() - log.size());
    for (int tries = 0; tries < kFrontTries; ++tries) {
        const qsizetype at = QStringView(shown).indexOf(probe, from);
        if (at < 0)
            return -1;
        // Any place whose rest the log begins with gives the log exactly.
        if (QStringView(log).startsWith(QStringView(shown).sliced(at)))
            return at;
        from = at + 1;
    }
    return -1;
}

void LogTailView::showLog(const QString& log)
{
    if (log == m_shown)
        return;
    const qsizetype grown = log.size() - m_shown.size();
    if (!m_shown.isEmpty() && grown <= passCharacters && log.startsWith(m_shown)) {
        QTextCursor cursor(document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(log.mid(m_shown.size()));
        m_shown = log;
        fitHeight(false);
        return;
    }
    // A log kept to its newest part loses lines at its front as it grows: those go, the
    // new tail is added, and the lines in between keep their layout.
    if (const qsizetype cut = m_followsCutFront ? cutFront(m_shown, log) : -1;
        cut > 0 && grown + cut <= passCharacters && documentMatchesText()) {
        QTextCursor cursor(document());
        if (cut > m_from) {
            cursor.setPosition(int(cut - m_from), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        m_from = std::max<qsizetype>(0, m_from - cut);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(log.sliced(m_shown.size() - cut));
        m_shown = log;
        // Every block is summed again; only the cut one and the new ones are laid out.
        m_closedHeight = 0;
        m_openBlock = 0;
        fitHeight(false);
        return;
    }
    resetTo(log);
}

void LogTailView::resetTo(const QString& log)
{
    m_from = tailStart(log);
    setPlainText(m_from > 0 ? log.sliced(m_from) : log);
    ++m_fullResets;
    m_shown = log;
    m_tailJumped = m_from > 0;
    fitHeight(true);
    if (m_from > 0)
        m_fillLater.request();
}

void LogTailView::fillFront()
{
    // A hidden view waits to be shown; one whose log still floods in would only see the
    // lines put back cut again, and waits for a frame without a jump.
    if (m_from == 0 || !isVisible())
        return;
    if (std::exchange(m_tailJumped, false)) {
        m_fillLater.request();
        return;
    }
    const qsizetype start = lineStartFrom(m_shown, std::max<qsizetype>(0, m_from - passCharacters), m_from);
    const int above = m_contentHeight;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText(QStringView(m_shown).sliced(start, m_from - start).toString());
    m_from = start;
    m_closedHeight = 0;
    m_openBlock = 0;
    fitHeight(false);
    keepViewAfterGrowingAbove(m_contentHeight - above);
    if (m_from > 0)
        m_fillLater.request();
}

void LogTailView::keepViewAfterGrowingAbove(int grown)
{
    QScrollArea* area = nullptr;
    for (QWidget* ancestor = parentWidget(); ancestor && !area; ancestor = ancestor->parentWidget())
        area = qobject_cast<QScrollArea*>(ancestor);
    if (grown <= 0 || !area || !area->widget() || !area->widget()->isAncestorOf(this))
        return;
    // Only a view that begins above what the area shows moves what the user looks at.
    if (mapTo(area->widget(), QPoint(0, 0)).y() >= area->verticalScrollBar()->value())
        return;
    const QPointer<QScrollArea> guarded(area);
    QMetaObject::invokeMethod(
        area,
        [guarded, grown] {
            if (!guarded)
                return;
            // After the area has taken the new height, so that the range has grown.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QScrollBar* bar = guarded->verticalScrollBar();
            bar->setValue(bar->value() + grown);
        },
        Qt::QueuedConnection);
}

bool LogTailView::documentMatchesText() const
{
    return document()->characterCount() - 1 == m_shown.size() - m_from;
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

void LogTailView::showEvent(QShowEvent* event)
{
    QPlainTextEdit::showEvent(event);
    if (m_from > 0)
        m_fillLater.request();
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
        {
            // The layout tells the view of each block it lays out, and the view then
            // looks at its blocks again: a log of thousands of lines would be measured
            // thousands of times over. It is told once, after all of them.
            const QSignalBlocker quiet(layout);
            // Each block is laid out once at the current width; the blocks before the
            // last one are done for good until the text, the width or the font changes.
            for (QTextBlock block = document()->findBlockByNumber(m_openBlock); block.isValid(); block = block.next()) {
                const qreal blockHeight = layout->blockBoundingRect(block).height();
                height += blockHeight;
                if (block.next().isValid()) {
                    m_closedHeight += blockHeight;
                    m_openBlock = block.blockNumber() + 1;
                }
            }
        }
        Q_EMIT layout->documentSizeChanged(layout->documentSize());
        viewport()->update();
    }
    const QMargins margins = contentsMargins();
    const int fitted = int(std::ceil(height)) + margins.top() + margins.bottom() + 2 * frameWidth();
    verticalScrollBar()->setValue(0);
    if (fitted == m_contentHeight)
        return;
    m_contentHeight = fitted;
    setFixedHeight(fitted);
}
