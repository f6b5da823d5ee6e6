#pragma once

#include "services/foundation/ApplicationShell.h"

// The program shell's quit after an update (through the quit coordinator and the process
// manager), its restart and its raise of the windows.
class DuziveApplicationShell final : public ApplicationShell {
public:
    void quitAfterUpdate() override;
    void relaunch() override;
    void raiseWindows() override;
};
