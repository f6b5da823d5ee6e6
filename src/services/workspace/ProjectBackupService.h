#pragma once

#include "services/tools/ToolResult.h"

#include <QString>
#include <optional>

class CancelToken;

// Full copies of project folders, kept in the install's "Data/backups" under the
// project's name and the time of the copy ("Weather-2025-01-31T09-15-00Z"), and their
// restore. Every operation answers one status line for the chat ("✅ …" or "❌ …") and
// writes the audit log. Copies block: worker threads only.
namespace ProjectBackupService {

// The backups folder, created when missing.
QString backupsRoot();

// Copies the project folder into the backups folder. Only folders inside the workspace
// are copied.
ToolResult createBackup(const QString& projectPath, const CancelToken* cancel = nullptr);

// Copies the newest backup of `projectName` (matched without regard to case) back as
// a folder of the project's name in `targetRoot` (inside the workspace), or beside the
// projects folder when none is given. An existing folder there is never replaced.
ToolResult restoreLatestBackup(const QString& projectName, const std::optional<QString>& targetRoot,
                            const CancelToken* cancel = nullptr);

} // namespace ProjectBackupService
