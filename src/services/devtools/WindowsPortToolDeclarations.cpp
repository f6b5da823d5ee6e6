#include "services/devtools/WindowsPortToolDeclarations.h"

#include "services/foundation/PlatformWords.h"
#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

void declareWindowsPortTools(ToolRegistry& registry)
{
    registry.add({.name = WindowsPortTools::deployWindowsPort,
                  .catalogue = {{380, WindowsPortTools::deployWindowsPort,
                                  "Generate Windows MAUI scaffold and installer scripts under Windows/",
                                  {{"path"}},
                                  {"path"}}}});
    registry.add({.name = WindowsPortTools::buildWindowsProject,
                  .catalogue = {{390, WindowsPortTools::buildWindowsProject,
                                  QStringLiteral("Run Windows scaffold build script (dotnet build fallback ")
                                      + PlatformWords::onThisMachine() + QLatin1Char(')'),
                                  {{"path"}},
                                  {"path"}}},
                  .streamsTerminal = true});
    registry.add({.name = WindowsPortTools::runWindowsProject,
                  .catalogue = {{400, WindowsPortTools::runWindowsProject,
                                  "Run Windows scaffold app (windows target or macOS fallback target)",
                                  {{"path"}},
                                  {"path"}}},
                  .streamsTerminal = true});
    registry.add({.name = WindowsPortTools::stopWindowsProject,
                  .catalogue = {{410, WindowsPortTools::stopWindowsProject, "Stop active Windows run command launched from Duzive", {}, {}}}});
    registry.add({.name = WindowsPortTools::buildWindowsSetup,
                  .catalogue = {{420, WindowsPortTools::buildWindowsSetup,
                                  "Build professional Windows installer using Inno Setup/NSIS scripts",
                                  {{"path"}},
                                  {"path"}}},
                  .streamsTerminal = true});
}

} // namespace ToolExecutor
