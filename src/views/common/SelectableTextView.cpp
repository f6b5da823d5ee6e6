#include "views/common/SelectableTextView.h"

#include "services/chat/InlineMarks.h"
#include "theme/StudioFonts.h"

#include <QAbstractTextDocumentLayout>
#include <QEasingCurve>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QVariantAnimation>
#include <cmath>

SelectableTextView::SelectableTextView(Wrap wrap, int maxHeight, QWidget* parent)
    : QTextEdit(parent)
    , m_wrap(wrap)
    , m_maxHeight(maxHeight)
{
    setReadOnly(true);
    setAcceptRichText(false);
    // Mouse selection only: keyboard selection would draw a text cursor in a message.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(0, 0, 0, 0);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QPalette transparent = palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    setPalette(transparent);

    setLineWrapMode(wrap == Wrap::none ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(wrap == Wrap::none ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(maxHeight > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(wrap == Wrap::widgetWidth);
    setSizePolicy(policy);

    // A scroll to the end waits for the layout: the range grows once the text is laid
    // out at its final width, and the end must still be in view then.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (m_followEnd && !(m_scroll && m_scroll->state() == QAbstractAnimation::Running))
            verticalScrollBar()->setValue(maximum);
    });
    connect(verticalScrollBar(), &QScrollBar::sliderPressed, this, [this] { m_followEnd = false; });
    // Any change of the text or its formats makes every measured height stale.
    connect(document(), &QTextDocument::contentsChanged, this, [this] { forgetHeights(); });
}

void SelectableTextView::setContent(const QString& text)
{
    m_marked = false;
    setPlainText(text);
    applyLineSpacing();
    updateGeometry();
}

void SelectableTextView::setMarkedContent(const QString& text)
{
    m_marked = true;
    clear();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (const InlineMarks::Run& run : InlineMarks::runs(text)) {
        QTextCharFormat format;
        switch (run.style) {
        case InlineMarks::Style::bold:
            format.setFontWeight(QFont::Bold);
            break;
        case InlineMarks::Style::italic:
            format.setFontItalic(true);
            break;
        case InlineMarks::Style::code:
            format.setFontFamilies(StudioFonts::monospaced(font().pointSizeF()).families());
            break;
        case InlineMarks::Style::plain:
            break;
        }
        cursor.insertText(run.text, format);
    }
    cursor.endEditBlock();
    applyLineSpacing();
    updateGeometry();
}

QString SelectableTextView::content() const
{
    return toPlainText();
}

void SelectableTextView::setLineSpacing(qreal spacing)
{
    m_lineSpacing = spacing;
    applyLineSpacing();
    updateGeometry();
}

void SelectableTextView::setTextColor(const QColor& color)
{
    QPalette colored = palette();
    colored.setColor(QPalette::Text, color);
    setPalette(colored);
}

void SelectableTextView::applyLineSpacing()
{
    spaceLines(*document(), m_lineSpacing);
}

void SelectableTextView::spaceLines(QTextDocument& document, qreal spacing)
{
    if (spacing <= 0)
        return;
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(spacing, QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(format);
}

void SelectableTextView::scrollToBottom(bool animated)
{
    m_followEnd = true;
    QScrollBar* bar = verticalScrollBar();
    if (!animated) {
        bar->setValue(bar->maximum());
        return;
    }
    if (!m_scroll) {
        m_scroll = new QVariantAnimation(this);
        m_scroll->setDuration(120);
        m_scroll->setEasingCurve(QEasingCurve::OutQuad);
        connect(m_scroll, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { verticalScrollBar()->setValue(value.toInt()); });
        // The text may have grown again while scrolling.
        connect(m_scroll, &QVariantAnimation::finished, this,
                [this] { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); });
    }
    m_scroll->stop();
    m_scroll->setStartValue(bar->value());
    m_scroll->setEndValue(bar->maximum());
    m_scroll->start();
}

bool SelectableTextView::followsEnd() const
{
    return m_followEnd;
}

int SelectableTextView::contentHeightFor(int width) const
{
    return m_heights.at(width, [this](int measured) { return measureContentHeight(measured); });
}

void SelectableTextView::forgetHeights()
{
    m_heights.clear();
}

int SelectableTextView::measureContentHeight(int width) const
{
    const int frame = 2 * frameWidth();
    QTextDocument* doc = document();
    int extra = frame;
    qreal textHeight = 0;
    if (m_wrap == Wrap::widgetWidth) {
        // Measured on a copy: wrapping the shown document at a width the view may not
        // get would lay it out twice per question, and its size after that depends on
        // what it was laid out for before.
        QTextDocument& measure = measuringDocument();
        measure.setDefaultFont(doc->defaultFont());
        measure.setDefaultTextOption(doc->defaultTextOption());
        measure.setDocumentMargin(doc->documentMargin());
        if (m_marked)
            QTextCursor(&measure).insertFragment(QTextDocumentFragment(doc));
        else
            measure.setPlainText(doc->toPlainText());
        spaceLines(measure, m_lineSpacing);
        measure.setTextWidth(qMax(1, width - frame));
        textHeight = measure.documentLayout()->documentSize().height();
        measure.clear();
    } else {
        if (doc->idealWidth() > width - frame)
            extra += horizontalScrollBar()->sizeHint().height();
        textHeight = doc->documentLayout()->documentSize().height();
    }
    const int height = int(std::ceil(textHeight)) + extra;
    return m_maxHeight > 0 ? qMin(height, m_maxHeight) : height;
}

QTextDocument& SelectableTextView::measuringDocument()
{
    // Views live on the main thread: one copy serves them all.
    static QTextDocument* const document = new QTextDocument;
    return *document;
}

bool SelectableTextView::hasHeightForWidth() const
{
    return m_wrap == Wrap::widgetWidth;
}

int SelectableTextView::heightForWidth(int width) const
{
    return contentHeightFor(width);
}

QSize SelectableTextView::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 400;
    return {width, contentHeightFor(width)};
}

QSize SelectableTextView::minimumSizeHint() const
{
    return {40, sizeHint().height()};
}

void SelectableTextView::changeEvent(QEvent* event)
{
    // A new font or style sets the lines anew.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        forgetHeights();
    QTextEdit::changeEvent(event);
}

void SelectableTextView::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    // The height follows the width (wrapped lines, a horizontal scroll bar).
    updateGeometry();
}

void SelectableTextView::showEvent(QShowEvent* event)
{
    // The first showing scrolls to the text cursor at the start; the end wins.
    QTextEdit::showEvent(event);
    if (m_followEnd)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void SelectableTextView::wheelEvent(QWheelEvent* event)
{
    m_followEnd = false;
    QTextEdit::wheelEvent(event);
}

void SelectableTextView::keyPressEvent(QKeyEvent* event)
{
    m_followEnd = false;
    QTextEdit::keyPressEvent(event);
}
