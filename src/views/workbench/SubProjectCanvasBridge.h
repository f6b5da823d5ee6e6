#pragma once

#include <QWidget>

// The sub-project column at the canvas's leading edge. It holds nothing yet: the canvas
// gives it its width and places the divider after it.
class SubProjectCanvasBridge : public QWidget {
    Q_OBJECT

public:
    explicit SubProjectCanvasBridge(QWidget* parent = nullptr);
};
