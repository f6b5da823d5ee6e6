#pragma once

#include <QList>
#include <QWidget>

class AgentEngine;
class QVBoxLayout;

// The rows of the "Activity" card: the engine's twelve newest activities, each its
// symbol, its title and, when it has one, its detail. Rebuilt whenever the engine
// publishes its activities.
class ChatStatusActivityRows : public QWidget {
    Q_OBJECT
public:
    explicit ChatStatusActivityRows(AgentEngine& engine, QWidget* parent = nullptr);

    QList<QWidget*> rows() const { return m_rows; }

private:
    void rebuild();

    AgentEngine& m_engine;
    QVBoxLayout* m_stack = nullptr;
    QList<QWidget*> m_rows;
};
