#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The pieces the sidebar's panels are built of: a label in one font and colour, a symbol
// as a label, a header's symbol button, a scrolling list of rows, and the frame of the
// short hint panels.
namespace SidebarParts {

QLabel* label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent);
QLabel* symbol(const QString& name, const QColor& colour, int size, QWidget* parent);

// A borderless symbol button of a panel header, in the muted colour.
QToolButton* headerButton(const QString& symbol, const QString& help, QWidget* parent);

// A vertical scroll area whose rows go into `rows`, `spacing` apart, over the sidebar's
// own background.
struct ScrollList {
    QScrollArea* area = nullptr;
    QWidget* list = nullptr;
    QVBoxLayout* rows = nullptr;
};
ScrollList scrollList(QWidget* parent, int spacing, int bottomMargin);
// Removes and deletes every row (and stretch) of `rows`.
void clearRows(QVBoxLayout* rows);

struct Line {
    QString text;
    QFont font;
    QColor colour;
    int trailingPadding = 0;
};

// Fills `panel` with the lines, top to bottom, in a leading column 8 apart and 12 in
// from both sides; the labels in order.
QList<QLabel*> fillHint(QWidget* panel, const QList<Line>& lines);

} // namespace SidebarParts
