#pragma once

#include "services/foundation/ApplicationShell.h"

// Counts what the services ask of the program shell.
class FakeApplicationShell final : public ApplicationShell {
public:
    int quits = 0;
    int relaunches = 0;
    int raises = 0;

    void quitAfterUpdate() override { ++quits; }
    void relaunch() override { ++relaunches; }
    void raiseWindows() override { ++raises; }
};
