#include "services/devtools/DevtoolsToolHandlers.h"

#include "services/devtools/AppLaunchToolHandlers.h"
#include "services/devtools/AppleProjectToolHandlers.h"
#include "services/devtools/CodeToolHandlers.h"
#include "services/devtools/DeviceToolHandlers.h"
#include "services/devtools/RemoteToolHandlers.h"
#include "services/science/ScienceToolHandlers.h"
#include "services/devtools/WindowsPortToolDeclarations.h"
#include "services/devtools/XcodeArchiveToolsProvider.h"
#include "services/devtools/XcodeBuildLogTool.h"
#include "services/devtools/XcodeCommandRepair.h"

namespace ToolExecutor {

void registerDevtoolsToolHandlers(ToolRegistry& registry, DefaultSshHost defaultSshHost)
{
    registerRemoteToolHandlers(registry, std::move(defaultSshHost));
    registerAppLaunchToolHandlers(registry);
    registerAppleProjectToolHandlers(registry);
    registerScienceToolHandlers(registry);
    registerCodeToolHandlers(registry);
    registerXcodeBuildLogTool(registry);
    declareWindowsPortTools(registry);
    registerDeviceToolHandlers(registry);
    installXcodeCommandRepair();
    XcodeTools::installXcodeArchiveTools();
}

} // namespace ToolExecutor
