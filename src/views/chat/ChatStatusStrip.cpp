/*
 * Draws a narrow strip with a toggle button above one icon per card, and asks for the status
 * column to be shown or hidden. It does not fold anything itself: the button and a left press on
 * the strip both emit toggleRequested. setColumnShown() then only changes the arrow and the texts,
 * so the owner must call it to keep them true.
 */
#include "views/chat/ChatStatusStrip.h"

#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kStripMarkSize = 14;
constexpr int kStripToggleSide = 24;

} // namespace

ChatStatusStrip::ChatStatusStrip(QWidget* parent)
    : QWidget(parent)
{
    // Qt does not clear the background for a widget with this attribute, so paintEvent() has to
    // fill the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(14);
    m_toggle = new QToolButton(this);
    m_toggle->setAutoRaise(true);
    m_toggle->setFixedSize(kStripToggleSide, kStripToggleSide);
    m_toggle->setIconSize(QSize(kStripMarkSize, kStripMarkSize));
    connect(m_toggle, &QToolButton::clicked, this, &ChatStatusStrip::toggleRequested);
    column->addWidget(m_toggle, 0, Qt::AlignHCenter);
    m_marks = new QVBoxLayout;
    m_marks->setContentsMargins(0, 0, 0, 0);
    m_marks->setSpacing(12);
    column->addLayout(m_marks);
    column->addStretch(1);
    setColumnShown(false);
}

void ChatStatusStrip::setMarks(const QList<Mark>& marks)
{
    // Labels are added or removed only when the number of marks changes. Otherwise the existing
    // ones are reused, and a change of busy state merely swaps their pixmaps.
    while (m_markViews.size() > marks.size())
        delete m_markViews.takeLast();
    while (m_markViews.size() < marks.size()) {
        auto* view = new QLabel(this);
        view->setFixedSize(kStripMarkSize, kStripMarkSize);
        // A click on a mark is a click on the strip.
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_marks->addWidget(view, 0, Qt::AlignHCenter);
        m_markViews.append(view);
    }
    for (qsizetype i = 0; i < marks.size(); ++i) {
        // The cast holds because setMarks() puts nothing but QLabels into m_markViews.
        auto* view = static_cast<QLabel*>(m_markViews[i]);
        const Mark& mark = marks[i];
        view->setPixmap(StudioIcons::pixmap(mark.icon, mark.busy ? mark.tint : StudioTheme::muted(), kStripMarkSize));
        view->setToolTip(mark.title);
        view->setAccessibleName(mark.title);
    }
}

void ChatStatusStrip::setColumnShown(bool shown)
{
    const QString text = shown ? tr("Hide status") : tr("Show status");
    m_toggle->setIcon(StudioIcons::icon(shown ? QStringLiteral("chevron.left") : QStringLiteral("chevron.right"),
                                        StudioTheme::muted(), kStripMarkSize));
    m_toggle->setToolTip(text);
    m_toggle->setAccessibleName(text);
    setToolTip(text);
}

void ChatStatusStrip::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press keeps it from travelling on to the parent widget. A press on the toggle
    // goes to the button instead, so one click does not ask twice.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        Q_EMIT toggleRequested();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ChatStatusStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The ground is painted first, since the border line goes over its last pixel column: x = 47
    // in a strip 48 wide.
    painter.fillRect(rect(), StudioTheme::sidebar());
    // Its trailing edge is the line the divider draws beside an unfolded column.
    painter.fillRect(QRect(width() - 1, 0, 1, height()), StudioTheme::border());
}
