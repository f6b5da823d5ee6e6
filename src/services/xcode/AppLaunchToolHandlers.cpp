/*
 * Adds two tools to the registry: one opens a project in Xcode, the other launches a built Mac
 * app. Each entry ties the tool's declaration to its handler and to the texts shown while it runs.
 * The open handler tries one way of finding a target after another and stops at the first that
 * gives one, while the launch handler hands its working path straight on. Nothing is kept here
 * between calls.
 */
#include "services/xcode/AppLaunchToolHandlers.h"

#include "services/xcode/MacAppLaunch.h"
#include "services/files/PathOpener.h"
#include "platform/ServiceRegistry.h"
#include "services/projects/ProjectToolDeclarations.h"
#include "services/tools/XcodeProjectNames.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolCallText.h"
#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

namespace {

// An explicit path wins over the query: with path "/a/Tone.xcodeproj" and query "tone", the query
// is not even read. Whatever PathOpener::open answers is final, so a target that fails to open
// does not send the search on to the next step.
ToolResult openXcode(const ToolCall& call)
{
    const QString xcode = QStringLiteral("Xcode");
    // An empty path counts as none, so a call with path "" goes on to the query.
    const std::optional<QString> path = nilIfEmpty(str(call.args, QStringLiteral("path")));
    if (path)
        return PathOpener::open(*path, xcode);
    const QString query = str(call.args, QStringLiteral("query"));
    // Looked up on each call. Without registered rules, or with findProject unset, the search goes
    // straight to resolving the query below.
    const std::shared_ptr<PathOpener::RequestRules> rules = ServiceRegistry::get<PathOpener::RequestRules>();
    if (rules && rules->findProject) {
        if (const std::optional<QString> folder = rules->findProject(query))
            return PathOpener::open(*folder, xcode);
    }
    // A root that is missing and one that is an empty string both fall back to the default
    // projects folder.
    const QString root = call.projectRoot && !call.projectRoot->isEmpty() ? *call.projectRoot : defaultProjectsRoot();
    if (const std::optional<PathOpener::ResolvedTarget> target = PathOpener::resolve(query, root))
        return PathOpener::open(target->path, xcode);
    // Reached when no path was given and neither lookup found a target. The text suggests the next
    // calls to try.
    return ToolResult::failure(QStringLiteral("Error: no Xcode project found for '") + query
        + QStringLiteral("'.\nTry: create apple app ToneGenerator\nOr: open_item with path to .xcodeproj, .app, .dmg, "
                         "folder, etc."));
}

} // namespace

void registerAppLaunchToolHandlers(ToolRegistry& registry)
{
    registry.add({.name = ProjectTools::openXcode,
                  .catalogue = {{220, ProjectTools::openXcode,
                                  "Open local Xcode project in Xcode app (path or query like tone generator). Never use browser_navigate for file://",
                                  {{"path"}, {"query"}},
                                  {}}},
                  .offeredForProgramming = true,
                  .streamsTerminal = true,
                  .handler = openXcode,
                  .presentation = {.icons = {{ProjectTools::openXcode, "arrow.up.forward.app"}},
                                   .cursorLine = [](const QString&, const QJsonObject& args) -> QString {
                                       // Built from the arguments alone, so it cannot tell which
                                       // project a query led to.
                                       return QStringLiteral("Opened ") + ToolCallText::fileName(args);
                                   },
                                   .summary = ToolCallText::openedItemSummary,
                                   .progressLabels = {{ProjectTools::openXcode, "Opening in Xcode"}},
                                   .jobStatus = ToolJobStatus::openingInXcode}});
    registry.add({.name = AppLaunchTools::launchMacApp,
                  .catalogue = {{270, AppLaunchTools::launchMacApp,
                                  "Launch the built macOS .app after build_project (DerivedData Release/Debug). User asked open app when done.",
                                  {{"path"}},
                                  {"path"}}},
                  .offeredForProgramming = true,
                  .streamsTerminal = true,
                  .handler = [](const ToolCall& call) {
                      // The unqualified launchMacApp is the function that launches;
                      // AppLaunchTools::launchMacApp is the tool's name. The call's cancel goes
                      // along with the path.
                      return launchMacApp(workingPath(call.args, call.projectRoot), call.cancel);
                  },
                  .kind = ToolKind::deploy,
                  .presentation = {.icons = {{AppLaunchTools::launchMacApp, "play.circle.fill"}},
                                   .cursorLine = [](const QString&, const QJsonObject& args) -> QString {
                                       return QStringLiteral("Launched ") + ToolCallText::fileName(args);
                                   },
                                   .summary = [](const QString&, const QJsonObject& args) -> QString {
                                       // Without a path among the arguments the summary reads
                                       // "built app".
                                       return ToolCallText::path(args).value_or(QStringLiteral("built app"));
                                   },
                                   .jobStatus = ToolJobStatus::launching}});
}

} // namespace ToolExecutor
