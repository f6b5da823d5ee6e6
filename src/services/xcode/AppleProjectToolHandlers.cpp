/*
 * Adds three tools that work on an Apple project folder: one runs it in Xcode, one repairs its
 * signing and one repairs its web view navigation. Their handlers share one route: the working
 * path is taken from the call, checked against the workspace, and then given to the tool's own
 * work or answered with a refusal. A new handler that changes a project has to take the same route
 * to get that check.
 */
#include "services/xcode/AppleProjectToolHandlers.h"

#include "services/xcode/WebBrowserNavigationFixer.h"
#include "services/xcode/XcodeTools.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/AppleProjectFolder.h"
#include "services/projects/ProjectToolDeclarations.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolRegistry.h"

#include <QFileInfo>

namespace ToolExecutor {

namespace {

// These tools rewrite sources and project files and run builds in the folder the model
// names: a folder outside the workspace (or DUZIVE's own) is refused. A folder that does
// not exist is left to the tool, whose answer names the path as given.
std::optional<QString> outsideWorkspace(const QString& path)
{
    // The path is normalized first and then resolved to a project directory, so the check judges
    // the folder the path leads to, not the text given.
    const QString folder =
        AppleProjectFolder::resolveAppleProjectDirectory(WorkspaceBoundaryGuard::normalizeWorkspacePath(path));
    // The refusal names the resolved folder, which may differ from the path in the call.
    if (QFileInfo(folder).isDir() && WorkspaceBoundaryGuard::isOutsideWorkspace(folder))
        return WorkspaceBoundaryGuard::blockWriteMessage(folder);
    return std::nullopt;
}

// Runs `work` on the call's working path once that path passed the workspace check; a
// refusal is a failure.
template <typename Work>
ToolResult inWorkspace(const ToolCall& call, Work work)
{
    const QString path = workingPath(call.args, call.projectRoot);
    if (const std::optional<QString> refusal = outsideWorkspace(path))
        return ToolResult::failure(*refusal);
    // The work gets the path as workingPath gave it, not the folder resolved for the check. It
    // runs before this function returns, so the handlers' lambdas can capture the call and their
    // locals by reference.
    return work(path);
}

ToolResult xcodeRun(const ToolCall& call)
{
    return inWorkspace(call, [&](const QString& path) { return XcodeTools::runInXcode(path, std::nullopt, call.cancel); });
}

ToolResult xcodeFixSigning(const ToolCall& call)
{
    // The team may come under either argument name. When neither holds text, the team is nullopt
    // rather than an empty string, and fixSigning is called without one.
    const std::optional<QString> team =
        nilIfEmpty(strElse(call.args, QStringLiteral("team_id"), QStringLiteral("development_team")));
    return inWorkspace(call, [&](const QString& path) {
        return XcodeTools::fixSigning(path, team, std::nullopt, call.cancel);
    });
}

ToolResult fixWebBrowser(const ToolCall& call)
{
    // Only the path is passed on here; unlike the other two handlers, this one does not hand over
    // the call's cancel.
    return inWorkspace(call, [](const QString& path) { return WebBrowserNavigationFixer::apply(path); });
}

} // namespace

void registerAppleProjectToolHandlers(ToolRegistry& registry)
{
    // The qualified ProjectTools::xcodeRun is the tool's name, the plain xcodeRun the handler
    // above. A workspace refusal is a failure result just as a failed run is, so
    // failureSetsBuildError does not tell them apart.
    registry.add({.name = ProjectTools::xcodeRun,
                  .catalogue = {{230, ProjectTools::xcodeRun,
                                  "Open Xcode, build scheme, launch .app or trigger Product → Run. Fix signing first if needed.",
                                  {{"path"}, {"query"}},
                                  {}}},
                  .offeredForProgramming = true,
                  .streamsTerminal = true,
                  .handler = xcodeRun,
                  .failureSetsBuildError = true,
                  .presentation = {.liveStatus = [](const QString&, const QJsonObject&) -> QString {
                      return QStringLiteral("Running app in Xcode");
                  }}});
    // Marked the other way round from the run tool: success clears the build error, and failure is
    // not marked as setting one.
    registry.add({.name = ProjectTools::xcodeFixSigning,
                  .catalogue = {{240, ProjectTools::xcodeFixSigning,
                                  "Detect/fix code signing — sets DEVELOPMENT_TEAM in project.yml and pbxproj, runs xcodegen",
                                  {{"path"}, {"team_id"}, {"development_team"}},
                                  {}}},
                  .offeredForProgramming = true,
                  .streamsTerminal = true,
                  .handler = xcodeFixSigning,
                  .successClearsBuildError = true,
                  .presentation = {.liveStatus = [](const QString&, const QJsonObject&) -> QString {
                      return QStringLiteral("Fixing signing team");
                  }}});
    registry.add({.name = ProjectTools::fixWebBrowser,
                  .catalogue = {{250, ProjectTools::fixWebBrowser,
                                  "Fix WKWebView browser stuck/blank — navigation delegate, entitlements, URL reload",
                                  {{"path"}},
                                  {"path"}}},
                  .handler = fixWebBrowser});
}

} // namespace ToolExecutor
