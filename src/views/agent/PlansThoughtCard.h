#pragma once

#include "models/AgentThoughtEntry.h"

#include <QColor>
#include <QWidget>

class QLabel;
class SelectableTextLabel;

// One thought entry as a card: the phase's icon and capital label in its colour, the
// step pill when the entry has a step position, the time of day, and under them the
// whole text, wrapped and selectable. The outline takes the phase colour.
class PlansThoughtCard : public QWidget {
    Q_OBJECT

public:
    explicit PlansThoughtCard(const AgentThoughtEntry& entry, QWidget* parent = nullptr);

    const AgentThoughtEntry& entry() const { return m_entry; }

    QLabel* iconLabel() const { return m_icon; }
    QLabel* phaseLabel() const { return m_phase; }
    QLabel* stepPill() const { return m_step; } // null without a step position
    QLabel* timeLabel() const { return m_time; }
    SelectableTextLabel* textView() const { return m_text; }
    QColor outlineColor() const { return m_outline; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AgentThoughtEntry m_entry;
    QColor m_outline;
    QLabel* m_icon = nullptr;
    QLabel* m_phase = nullptr;
    QLabel* m_step = nullptr;
    QLabel* m_time = nullptr;
    SelectableTextLabel* m_text = nullptr;
};
