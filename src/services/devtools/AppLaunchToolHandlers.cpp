#include "services/devtools/AppLaunchToolHandlers.h"

#include "services/devtools/MacAppLaunch.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

void registerAppLaunchToolHandlers(ToolRegistry& registry)
{
    registry.add(QStringLiteral("launch_mac_app"), [](const ToolCall& call) {
        return launchMacApp(workingPath(call.args, call.projectRoot), call.cancel);
    });
}

} // namespace ToolExecutor
