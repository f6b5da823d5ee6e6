#include "services/cloud/StudioCompanionBridge.h"

namespace StudioCompanionBridge {

bool isRunning()
{
    return false;
}

void stop()
{
    // Nothing starts a bridge yet, so none can be running.
}

} // namespace StudioCompanionBridge
