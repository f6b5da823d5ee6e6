#pragma once

#include "models/AppLaunchToolNames.h"

#include <QString>

class ToolRegistry;

namespace ToolExecutor {

// "launch_mac_app", and "open_xcode": a path, else a project found by name, else
// whatever the query resolves to, opened in Xcode.
void registerAppLaunchToolHandlers(ToolRegistry& registry);

} // namespace ToolExecutor
