#pragma once

#include <memory>

// What the services ask of the program shell above them: quit after an installed update,
// start a fresh copy after a change to the program's own source, and bring the windows
// forward. The application registers it in the ServiceRegistry;
// without one neither happens.
class ApplicationShell {
public:
    virtual ~ApplicationShell() = default;

    // Ends the application without a dialog, running the orderly shutdown (main thread).
    virtual void quitAfterUpdate() = 0;
    // Starts a fresh copy of the application; this one ends half a second later without
    // asking (main thread).
    virtual void relaunch() = 0;
    // Raises and activates the visible windows (main thread).
    virtual void raiseWindows() = 0;

    // The registered shell, or null.
    static std::shared_ptr<ApplicationShell> registered();
};
