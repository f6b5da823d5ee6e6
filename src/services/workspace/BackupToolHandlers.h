#pragma once

class ToolRegistry;

namespace ToolExecutor {

// "backup_project" (the working path) and "restore_project_backup" ("name", optional
// "path" as the folder to restore into).
void registerBackupToolHandlers(ToolRegistry& registry);

} // namespace ToolExecutor
