/*
 * Registers a tool that turns the text of an xcodebuild log into a summary of its errors and
 * warnings, without running a build.
 */
#include "services/xcode/XcodeBuildLogTool.h"

#include "services/xcode/XcodeTools.h"
#include "services/projects/ProjectToolDeclarations.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

void registerXcodeBuildLogTool(ToolRegistry& registry)
{
    registry.add({.name = ProjectTools::xcodeParseBuildLog,
                  .catalogue = {{260, ProjectTools::xcodeParseBuildLog,
                                  "Parse xcodebuild log into errors and warnings for automated fix loop",
                                  {{"log"}, {"output"}},
                                  {}}},
                  .handler = [](const ToolCall& call) {
                      // The log may come under either argument name, and both are listed in the
                      // catalogue entry.
                      const QString log = strElse(call.args, QStringLiteral("log"), QStringLiteral("output"));
                      // An empty log is refused, because its summary could be mistaken for that of
                      // a build without errors.
                      if (log.isEmpty())
                          return ToolResult::failure(QStringLiteral("Error: pass log or output from xcodebuild"));
                      // Succeeds even when the log is full of errors: the result tells whether the
                      // log was read, not whether the build passed.
                      return ToolResult::success(XcodeTools::parseBuildLog(log).summary());
                  },
                  .presentation = {.jobStatus = ToolJobStatus::diagnosingBuild}});
}

} // namespace ToolExecutor
