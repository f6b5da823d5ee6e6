#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>

class QWidget;

// Runs a start-up step once a view has painted its first frame, so that work the user
// cannot see (timers, polls, network checks) does not delay that frame. The step runs
// after the whole frame, from the event loop; should the view not paint (a window
// started minimised), it runs after `fallback` all the same. It never runs once the
// view is gone. Main thread.
class AfterFirstFrame final : public QObject {
public:
    static constexpr std::chrono::seconds kFallback{3};

    static void run(QWidget* view, std::function<void()> step, std::chrono::milliseconds fallback = kFallback);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AfterFirstFrame(QWidget* view, std::function<void()> step);
    void fire();

    QPointer<QWidget> m_view;
    std::function<void()> m_step;
    std::shared_ptr<void> m_fallback;
    bool m_painted = false;
};
