/*
 * Makes small widgets with the sidebar's fonts, colours and transparent backgrounds already set.
 * The widgets are made under the parent that is passed in, which owns them from then on. A list
 * from scrollList() is filled through its `rows` layout and emptied again with clearRows().
 */
#include "views/workspace/SidebarParts.h"

#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"

#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace SidebarParts {

QLabel* label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QLabel* symbol(const QString& name, const QColor& colour, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(StudioIcons::pixmap(name, colour, size));
    // A pixmap has no text to read out, so the symbol's name stands in as the accessible name.
    label->setAccessibleName(name);
    return label;
}

QToolButton* headerButton(const QString& symbol, const QString& help, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(StudioIcons::icon(symbol, StudioTheme::muted(), 12));
    button->setToolTip(help);
    button->setAccessibleName(symbol);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    return button;
}

ScrollList scrollList(QWidget* parent, int spacing, int bottomMargin)
{
    ScrollList made;
    made.area = new QScrollArea(parent);
    made.area->setWidgetResizable(true);
    made.area->setFrameShape(QFrame::NoFrame);
    // With a resizable widget and no horizontal bar, the rows have to fit the width of the area.
    made.area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    made.area->viewport()->setAutoFillBackground(false);
    made.list = new QWidget(made.area);
    made.rows = new QVBoxLayout(made.list);
    made.rows->setContentsMargins(0, 0, 0, bottomMargin);
    made.rows->setSpacing(spacing);
    // The list has its layout before this call, as QScrollArea expects. setWidget() makes the area
    // the owner of the list and switches the list's autoFillBackground on, so switching it off has
    // to come afterwards.
    made.area->setWidget(made.list);
    // The area fills the widget it is given; the rows sit on the sidebar's background.
    made.list->setAutoFillBackground(false);
    return made;
}

void clearRows(QVBoxLayout* rows)
{
    // takeAt() hands over the item but not its widget, so both are deleted. A stretch has no
    // widget, and deleting null does nothing. The widgets go at once, so this must not run from a
    // signal of one of the rows. Rows must be added as widgets: for a nested layout only the
    // layout would go, not the widgets in it.
    while (QLayoutItem* item = rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

QList<QLabel*> fillHint(QWidget* panel, const QList<Line>& lines)
{
    // The panel must not have a layout yet, since a widget takes only one.
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 0, 12, 0);
    column->setSpacing(8);
    QList<QLabel*> labels;
    for (const Line& line : lines) {
        QLabel* text = label(line.text, line.font, line.colour, panel);
        text->setWordWrap(true);
        text->setContentsMargins(0, 0, line.trailingPadding, 0);
        column->addWidget(text);
        labels.append(text);
    }
    // Takes the spare height, so the lines stay together at the top.
    column->addStretch(1);
    return labels;
}

} // namespace SidebarParts
