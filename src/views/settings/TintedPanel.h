#pragma once

#include <QWidget>

// A rounded panel filled with the primary text colour at a low opacity: the cards and
// rows of the settings pages.
class TintedPanel : public QWidget {
    Q_OBJECT
public:
    TintedPanel(qreal opacity, qreal radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_opacity;
    qreal m_radius;
};
