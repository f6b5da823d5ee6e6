#pragma once

#include <QScrollArea>

// Holds one page of a column that may be given less room than the page's controls need
// (a narrow window, a wide neighbour). While the room suffices the page fills it; below
// the page's minimum size the page keeps that size and the area shows scroll bars, so
// what lies past the edge is announced instead of silently cut off.
class PanelScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit PanelScrollArea(QWidget* page, QWidget* parent = nullptr);

    QWidget* page() const { return widget(); }
};
