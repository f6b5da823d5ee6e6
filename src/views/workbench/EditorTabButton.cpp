/*
 * Draws one tab as a title label and a close button, and turns mouse input into two signals. A
 * left press is accepted so that its release arrives here, and the release emits selected if it is
 * still inside; the close button handles its own clicks and leads to closeRequested.
 */
#include "views/workbench/EditorTabButton.h"

#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

EditorTabButton::EditorTabButton(const QString& title, bool active, QWidget* parent)
    : QWidget(parent)
    , m_active(active)
{
    StudioStyle::setBackground(this, active ? StudioTheme::editor() : StudioTheme::panel());
    setCursor(Qt::PointingHandCursor);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(6);
    m_title = new QLabel(title, this);
    // Plain text, so a title that contains markup characters is shown as typed instead of being
    // parsed.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(StudioFonts::caption());
    StudioStyle::setForeground(m_title, StudioTheme::primaryText());
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    m_close = new QToolButton(this);
    m_close->setAutoRaise(true);
    m_close->setIcon(StudioIcons::icon(QStringLiteral("xmark"), StudioTheme::primaryText(), 9));
    m_close->setIconSize(QSize(9, 9));
    m_close->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; }"));
    connect(m_close, &QToolButton::clicked, this, &EditorTabButton::closeRequested);
    row->addWidget(m_close, 0, Qt::AlignVCenter);
}

QString EditorTabButton::title() const
{
    return m_title->text();
}

void EditorTabButton::setTitle(const QString& title)
{
    if (m_title->text() != title)
        m_title->setText(title);
}

void EditorTabButton::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    // The background is the whole visible difference between the two states, and the pair of
    // colours must match the one the constructor picks from.
    StudioStyle::setBackground(this, active ? StudioTheme::editor() : StudioTheme::panel());
}

void EditorTabButton::mousePressEvent(QMouseEvent* event)
{
    // Taken here so that the release comes back to the tab, wherever on it the press was.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void EditorTabButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Dragging off the tab before letting go cancels the selection.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT selected();
    QWidget::mouseReleaseEvent(event);
}
