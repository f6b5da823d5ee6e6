#pragma once

#include <QAbstractButton>
#include <QColor>

// A switch without a label of its own: a rounded track tinted with its accent while on,
// and a white knob.
class ModelPickerToggle : public QAbstractButton {
    Q_OBJECT

public:
    explicit ModelPickerToggle(const QColor& accent, QWidget* parent = nullptr);

    QColor accent() const { return m_accent; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_accent;
};
