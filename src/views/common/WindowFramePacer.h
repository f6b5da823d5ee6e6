#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class QWidget;

// Paints a window at most once a frame. Qt paints a window's dirty regions at the next
// pass of the event loop after any update(), so a run whose engine signals arrive a few
// milliseconds apart painted the window three or four times per step, each time walking
// the widget stack under every dirty rectangle. A paint asked for within a frame of the
// last one is held back to the frame's end: the regions dirtied meanwhile add up in the
// backing store and are painted together. Time comes from the shared clock.
class WindowFramePacer : public QObject {
    Q_OBJECT
public:
    static constexpr int frameMs = 16;

    // Paces `window`, a top-level widget, for as long as both live.
    explicit WindowFramePacer(QWidget& window);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintHeldFrame();

    QPointer<QWidget> m_window;
    qint64 m_lastFrameMs = -1;
    std::shared_ptr<void> m_held;
};
