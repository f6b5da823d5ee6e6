#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// A stepper: the current value as a whole number beside a minus and a plus button. A
// value outside the range is shown as it is; a step brings it back inside the range.
class SettingsStepper : public QWidget {
    Q_OBJECT
public:
    SettingsStepper(int value, int minimum, int maximum, QWidget* parent = nullptr);

    int value() const { return m_value; }
    // Shows `value` without emitting valueChanged (the value came from the store).
    void setValue(int value);
    void stepUp();
    void stepDown();

Q_SIGNALS:
    // The user stepped.
    void valueChanged(int value);

private:
    void step(int delta);
    void refresh();

    int m_value;
    int m_minimum;
    int m_maximum;
    QLabel* m_label = nullptr;
    QToolButton* m_down = nullptr;
    QToolButton* m_up = nullptr;
};
