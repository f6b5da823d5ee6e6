#pragma once

#include <QWidget>

// The agent chat panel, the right-hand column of the main window; the main window sets
// its width. An empty column on the sidebar colour until the chat panel moves in.
class AgentCenterView : public QWidget {
    Q_OBJECT
public:
    explicit AgentCenterView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
