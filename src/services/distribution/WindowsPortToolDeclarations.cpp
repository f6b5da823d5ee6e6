/*
 * Binds the port tools to their handlers in a ToolRegistry. The handlers that work on a folder are
 * built by onPortFolder, which resolves the call's path, asks the write gate about it and only
 * then hands that same path to the port service. Stopping takes no folder and goes straight to the
 * shared WindowsPortRun, the object that starting goes to as well, so both must keep using
 * shared().
 */
#include "services/distribution/WindowsPortToolDeclarations.h"

#include "services/distribution/WindowsPortBuild.h"
#include "services/distribution/WindowsPortGenerator.h"
#include "services/distribution/WindowsPortRun.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/SafetyGate.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

namespace {

// Every port operation but Stop may write the port into the folder the model names (and
// the build its output), so that folder passes the write check of "write_file".
std::optional<QString> portFolderRefusal(const QString& path)
{
    // No value means the folder may be written; a value is the refusal text that the handler
    // returns as its failure.
    if (!SafetyGate::assessWrite(path).blocked)
        return std::nullopt;
    return WorkspaceBoundaryGuard::blockWriteMessage(path);
}

// A handler over the port folder of the call's working path.
ToolHandler onPortFolder(std::function<ToolResult(const QString& path, const ToolCall& call)> operation)
{
    // The operation is moved into the returned handler, because the handler is called long after
    // this function's parameter is gone.
    return [operation = std::move(operation)](const ToolCall& call) {
        // Normalizing comes before the check, and the result is what the operation receives. Were
        // the raw argument passed on instead, the check and the write could concern different
        // folders.
        const QString path = WorkspaceBoundaryGuard::normalizeWorkspacePath(workingPath(call.args, call.projectRoot));
        if (const std::optional<QString> refusal = portFolderRefusal(path))
            return ToolResult::failure(*refusal);
        return operation(path, call);
    };
}

// "local_build": a boolean as given; otherwise its text (default "true"), and only
// "false" in any letter case skips the local build.
bool localBuildFlag(const ToolArgs& args)
{
    const QString key = QStringLiteral("local_build");
    // An argument that boolean() can read settles the matter here, so a given false returns false
    // before its text is looked at.
    if (const std::optional<bool> flag = boolean(args, key))
        return *flag;
    // "False" becomes "false" and skips the local build; a missing argument takes the default
    // "true" and builds.
    return str(args, key, QStringLiteral("true")).toLower() != QLatin1String("false");
}

} // namespace

void declareWindowsPortTools(ToolRegistry& registry)
{
    // The handler ignores the call itself, so generatePort gets no cancel token, unlike the build,
    // run and setup operations below.
    registry.add({.name = WindowsPortTools::deployWindowsPort,
                  .catalogue = {{380, WindowsPortTools::deployWindowsPort,
                                  "Generate Windows MAUI scaffold and installer scripts under Windows/",
                                  {{"path"}},
                                  {"path"}}},
                  .handler = onPortFolder([](const QString& path, const ToolCall&) { return WindowsPortGenerator::generatePort(path); })});
    registry.add({.name = WindowsPortTools::buildWindowsProject,
                  .catalogue = {{390, WindowsPortTools::buildWindowsProject,
                                  QStringLiteral("Run Windows scaffold build script (dotnet build fallback ")
                                      + PlatformWords::onThisMachine() + QLatin1Char(')'),
                                  {{"path"}},
                                  {"path"}}},
                  .streamsTerminal = true,
                  .handler = onPortFolder(
                      [](const QString& path, const ToolCall& call) { return WindowsPortBuild::build(path, call.cancel); })});
    registry.add({.name = WindowsPortTools::runWindowsProject,
                  .catalogue = {{400, WindowsPortTools::runWindowsProject,
                                  "Run Windows scaffold app (windows target or macOS fallback target)",
                                  {{"path"}},
                                  {"path"}}},
                  .streamsTerminal = true,
                  .handler = onPortFolder(
                      [](const QString& path, const ToolCall& call) { return WindowsPortRun::shared().start(path, call.cancel); })});
    // This handler has no path to check, so it bypasses onPortFolder. Whatever text stop() answers
    // is reported as a success.
    registry.add({.name = WindowsPortTools::stopWindowsProject,
                  .catalogue = {{410, WindowsPortTools::stopWindowsProject, "Stop active Windows run command launched from Duzive", {}, {}}},
                  .handler = [](const ToolCall&) { return ToolResult::success(WindowsPortRun::shared().stop()); }});
    registry.add({.name = WindowsPortTools::buildWindowsSetup,
                  .catalogue = {{420, WindowsPortTools::buildWindowsSetup,
                                  "Build professional Windows installer using Inno Setup/NSIS scripts",
                                  {{"path"}},
                                  {"path"}}},
                  .streamsTerminal = true,
                  .handler = onPortFolder(
                      [](const QString& path, const ToolCall& call) {
                          // The flag is read anew from each call's arguments, after the folder has
                          // passed the check in onPortFolder.
                          return WindowsPortBuild::buildSetup(path, localBuildFlag(call.args), call.cancel);
                      })});
}

} // namespace ToolExecutor
