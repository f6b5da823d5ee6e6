#pragma once

#include "models/AppLaunchToolNames.h"

#include <QString>

class ToolRegistry;

namespace ToolExecutor {

// "launch_mac_app".
void registerAppLaunchToolHandlers(ToolRegistry& registry);

} // namespace ToolExecutor
