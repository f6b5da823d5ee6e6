#pragma once

#include <QString>

// Project backups, as seen from a typed request. The tests read the request in lower
// case and change nothing; a request that holds both is a restore, so callers ask
// looksLikeRestoreIntent first.
namespace BackupRequestIntent {

bool looksLikeRestoreIntent(const QString& lower);
bool looksLikeBackupIntent(const QString& lower);

} // namespace BackupRequestIntent
