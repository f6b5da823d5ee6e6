#pragma once

#include <QObject>
#include <functional>

// A refresh asked for many times in one pass of the event loop, run once at the next
// pass. The engine publishes a step one signal at a time (trace events, tasks, status),
// and a view that rebuilt on each of them would lay itself out a dozen times per step.
// The owner is the context of the queued run: a view destroyed meanwhile runs nothing.
class CoalescedCall {
public:
    CoalescedCall(QObject& owner, std::function<void()> run);
    CoalescedCall(const CoalescedCall&) = delete;
    CoalescedCall& operator=(const CoalescedCall&) = delete;

    void request();
    bool isPending() const { return m_pending; }

private:
    QObject& m_owner;
    std::function<void()> m_run;
    bool m_pending = false;
};
