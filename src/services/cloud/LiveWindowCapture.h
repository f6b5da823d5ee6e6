#pragma once

#include <QImage>
#include <QString>
#include <functional>

// What the live screen needs of the window system: the image of the frontmost on-screen
// window that a rule accepts. The application installs the real one (it needs Widgets);
// tests install their own. Main thread.
class LiveWindowCapture {
public:
    // Over the window's title and the name of the application that owns it.
    using Rule = std::function<bool(const QString& title, const QString& owner)>;

    virtual ~LiveWindowCapture() = default;
    // The first window, front to back, that `rule` accepts and that yields an image; a
    // null image when none does.
    virtual QImage capture(const Rule& rule) = 0;
};
