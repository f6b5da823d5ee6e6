#pragma once

#include <QList>
#include <QWidget>

class LiveState;
class QVBoxLayout;

// The rows of the "Activity" card: the engine's twelve newest activities, each its
// symbol, its title and, when it has one, its detail. Rebuilt whenever the engine
// publishes its activities.
class ChatStatusActivityRows : public QWidget {
    Q_OBJECT
public:
    explicit ChatStatusActivityRows(const LiveState& live, QWidget* parent = nullptr);

    QList<QWidget*> rows() const { return m_rows; }

private:
    void rebuild();

    const LiveState& m_live;
    QVBoxLayout* m_stack = nullptr;
    QList<QWidget*> m_rows;
};
