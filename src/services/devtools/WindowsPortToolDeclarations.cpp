#include "services/devtools/WindowsPortToolDeclarations.h"

#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

void declareWindowsPortTools(ToolRegistry& registry)
{
    registry.add({.name = "deploy_windows_port",
                  .catalogue = {{380, "deploy_windows_port",
                                  "Generate Windows MAUI scaffold and installer scripts under Windows/",
                                  {{"path"}},
                                  {"path"}}}});
    registry.add({.name = "build_windows_project",
                  .catalogue = {{390, "build_windows_project",
                                  "Run Windows scaffold build script (dotnet build fallback on macOS)",
                                  {{"path"}},
                                  {"path"}}},
                  .streamsTerminal = true});
    registry.add({.name = "run_windows_project",
                  .catalogue = {{400, "run_windows_project",
                                  "Run Windows scaffold app (windows target or macOS fallback target)",
                                  {{"path"}},
                                  {"path"}}},
                  .streamsTerminal = true});
    registry.add({.name = "stop_windows_project",
                  .catalogue = {{410, "stop_windows_project", "Stop active Windows run command launched from Duzive", {}, {}}}});
    registry.add({.name = "build_windows_setup",
                  .catalogue = {{420, "build_windows_setup",
                                  "Build professional Windows installer using Inno Setup/NSIS scripts",
                                  {{"path"}},
                                  {"path"}}},
                  .streamsTerminal = true});
}

} // namespace ToolExecutor
