#include "services/devtools/AppLaunchToolHandlers.h"

#include "services/devtools/MacAppLaunch.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolCallText.h"
#include "services/tools/TextToolHandler.h"
#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

void registerAppLaunchToolHandlers(ToolRegistry& registry)
{
    registry.add({.name = AppLaunchTools::launchMacApp,
                  .catalogue = {{270, AppLaunchTools::launchMacApp,
                                  "Launch the built macOS .app after build_project (DerivedData Release/Debug). User asked open app when done.",
                                  {{"path"}},
                                  {"path"}}},
                  .offeredForProgramming = true,
                  .streamsTerminal = true,
                  .handler = textHandler([](const ToolCall& call) {
                      return launchMacApp(workingPath(call.args, call.projectRoot), call.cancel);
                  }),
                  .kind = ToolKind::deploy,
                  .presentation = {.icons = {{AppLaunchTools::launchMacApp, "play.circle.fill"}},
                                   .cursorLine = [](const QString&, const QJsonObject& args) -> QString {
                                       return QStringLiteral("Launched ") + ToolCallText::fileName(args);
                                   },
                                   .summary = [](const QString&, const QJsonObject& args) -> QString {
                                       return ToolCallText::path(args).value_or(QStringLiteral("built app"));
                                   },
                                   .jobStatus = ToolJobStatus::launching}});
}

} // namespace ToolExecutor
