#pragma once

#include "models/AgentActivity.h"
#include "views/common/CoalescedCall.h"

#include <QList>
#include <QWidget>

class LiveState;
class QVBoxLayout;

// The rows of the "Activity" card: the engine's twelve newest activities, each its
// symbol, its title and, when it has one, its detail. It follows the engine's activities
// at most once a frame, building rows only for activities it does not show yet.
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
    QList<AgentActivity> m_shown; // what m_rows show, in order
    CoalescedCall m_rebuildLater{*this, [this] { rebuild(); }, CoalescedCall::Pace::frame};
};
