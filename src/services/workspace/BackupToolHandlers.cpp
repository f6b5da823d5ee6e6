/*
 * Connects the two backup tools to ProjectBackupService: each handler unpacks its call's
 * arguments, runs the copy and returns the service's ToolResult unchanged, with the call's cancel
 * token passed along.
 */
#include "services/workspace/BackupToolHandlers.h"

#include "services/projects/ProjectToolDeclarations.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolRegistry.h"
#include "services/workspace/ProjectBackupService.h"

namespace ToolExecutor {

void registerBackupToolHandlers(ToolRegistry& registry)
{
    registry.add({.name = ProjectTools::backupProject, .handler = [](const ToolCall& call) {
                      return ProjectBackupService::createBackup(workingPath(call.args, call.projectRoot), call.cancel);
                  }});
    registry.add({.name = ProjectTools::restoreProjectBackup,
                  .confirmWhenRemote = true,
                  .handler = [](const ToolCall& call) {
                      // An empty "path" counts as no folder at all, and the restored copy then
                      // goes beside the projects folder.
                      return ProjectBackupService::restoreLatestBackup(str(call.args, QStringLiteral("name")),
                                                                       nilIfEmpty(str(call.args, QStringLiteral("path"))),
                                                                       call.cancel);
                  }});
}

} // namespace ToolExecutor
