#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <functional>

// A refresh asked for many times in one pass of the event loop, run once at the next
// pass. The engine publishes a step one signal at a time (trace events, tasks, status),
// and a view that rebuilt on each of them would lay itself out a dozen times per step.
// A frame-paced call also runs at most once a frame: asked again within a frame of its
// last run, it waits for the rest of that frame, so that a run whose steps come faster
// than frames lays the view out once per frame, not once per step.
// The owner is the context of the queued run: a view destroyed meanwhile runs nothing.
class CoalescedCall {
public:
    enum class Pace { everyPass, frame };
    // The length of a frame of a frame-paced call.
    static constexpr int frameMs = 16;

    CoalescedCall(QObject& owner, std::function<void()> run, Pace pace = Pace::everyPass);
    CoalescedCall(const CoalescedCall&) = delete;
    CoalescedCall& operator=(const CoalescedCall&) = delete;

    void request();
    bool isPending() const { return m_pending; }

private:
    void runNow();

    QObject& m_owner;
    std::function<void()> m_run;
    Pace m_pace;
    bool m_pending = false;
    QElapsedTimer m_lastRun;
};
