/*
 * Tests lower-cased text for backup wording, where "save a backup" passes through the noun and a
 * verb, and "backup my notes" through a phrase.
 */
#include "services/understanding/BackupRequestIntent.h"

#include "services/foundation/KeywordMatch.h"

namespace BackupRequestIntent {

using KeywordMatch::containsAll;
using KeywordMatch::containsAny;

bool looksLikeRestoreIntent(const QString& lower) { return containsAll(lower, {"restore", "backup"}); }

bool looksLikeBackupIntent(const QString& lower)
{
    // These restore phrases count as backup requests too, which is why the order of the two tests
    // matters.
    if (containsAny(lower, {"restore backup", "restore from backup"}))
        return true;
    if (lower.contains(QLatin1String("backup")) && containsAny(lower, {"create", "make", "save"}))
        return true;
    return containsAny(lower, {"backup project", "backup my"});
}

} // namespace BackupRequestIntent
