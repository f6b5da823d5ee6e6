#pragma once

#include "platform/Dialogs.h"

class QWidget;

// The Qt Widgets dialogs: message boxes, file panels and a one-line text input, each
// window-modal to the active window and shown with open(), so the main event loop keeps
// running while it waits for the user.
class WidgetDialogs final : public DialogsImpl {
public:
    // Installs a WidgetDialogs as the application's dialogs (at start-up).
    static void install();

    std::function<void()> show(const DialogRequest& request, Completion done) override;

    // The window a new dialog belongs to: the active one, else the visible main window.
    static QWidget* owner();
};
