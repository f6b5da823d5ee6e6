#pragma once

#include "services/foundation/ApplicationShell.h"

#include <memory>

// The program shell's quit after an update (through the quit coordinator and the process
// manager), its restart and its raise of the windows.
class DuziveApplicationShell final : public ApplicationShell {
public:
    void quitAfterUpdate() override;
    void relaunch() override;
    void raiseWindows() override;

private:
    // The quit that follows a relaunch; dropping it cancels that quit.
    std::shared_ptr<void> m_quitTimer;
};
