/*
 * Shows a whole number with a minus and a plus button and steps it within a range. Both buttons
 * and the public step methods go through step, which changes the value, redraws and then emits
 * valueChanged. setValue only stores and redraws, so a value written from outside is not reported
 * back.
 */
#include "views/settings/SettingsStepper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

SettingsStepper::SettingsStepper(int value, int minimum, int maximum, QWidget* parent)
    : QWidget(parent)
    , m_value(value)
    , m_minimum(minimum)
    , m_maximum(maximum)
{
    setObjectName(QStringLiteral("SettingsStepper"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("SettingsStepperValue"));
    // Room for four digits keeps the buttons in place while the number gains or loses a digit.
    m_label->setMinimumWidth(m_label->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_down = new QToolButton(this);
    m_down->setText(QStringLiteral("−"));
    m_down->setAccessibleName(QStringLiteral("Decrement"));
    m_up = new QToolButton(this);
    m_up->setText(QStringLiteral("+"));
    m_up->setAccessibleName(QStringLiteral("Increment"));
    row->addWidget(m_label);
    row->addWidget(m_down);
    row->addWidget(m_up);
    connect(m_down, &QToolButton::clicked, this, &SettingsStepper::stepDown);
    connect(m_up, &QToolButton::clicked, this, &SettingsStepper::stepUp);
    refresh();
}

void SettingsStepper::setValue(int value)
{
    m_value = value;
    refresh();
}

void SettingsStepper::stepUp()
{
    step(1);
}

void SettingsStepper::stepDown()
{
    step(-1);
}

void SettingsStepper::step(int delta)
{
    // A step never moves away from the range: from above it, up does nothing.
    if ((delta > 0 && m_value >= m_maximum) || (delta < 0 && m_value <= m_minimum))
        return;
    // Clamping pulls an outside value to the nearest end: with a range of 1 to 100, stepping down
    // from 150 gives 149, which becomes 100.
    const int next = qBound(m_minimum, m_value + delta, m_maximum);
    if (next == m_value)
        return;
    m_value = next;
    // The label and buttons are up to date before listeners hear of the step.
    refresh();
    Q_EMIT valueChanged(m_value);
}

void SettingsStepper::refresh()
{
    m_label->setText(QString::number(m_value));
    m_down->setEnabled(m_value > m_minimum);
    m_up->setEnabled(m_value < m_maximum);
}
