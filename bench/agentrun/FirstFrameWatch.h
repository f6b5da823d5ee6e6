#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Calls `done` once, when the first frame of `window` has been painted: at the first
// paint of the window or any of its children, after the whole frame (the paint events
// of one backing-store flush run in one go, so a zero timer started at the first one
// fires after the last).
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWidget* window, std::function<void()> done);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::function<void()> m_done;
    bool m_seen = false;
};
