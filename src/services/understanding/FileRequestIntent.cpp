/*
 * Each test needs a verb together with a sign of what it acts on, so a verb alone is not enough.
 */
#include "services/understanding/FileRequestIntent.h"

#include "services/foundation/KeywordMatch.h"

namespace FileRequestIntent {

using KeywordMatch::containsAny;

bool looksLikeCopyIntent(const QString& text)
{
    return text.contains(QLatin1String("copy")) && containsAny(text, {"file", "folder", " to "});
}

bool looksLikeMoveIntent(const QString& text)
{
    return containsAny(text, {"move", "relocate"}) && containsAny(text, {"file", "folder", " to "});
}

// Unlike copy and move, " to " does not count here: "rename a to b" fails without "file" or
// "folder".
bool looksLikeRenameIntent(const QString& text)
{
    return text.contains(QLatin1String("rename")) && containsAny(text, {"file", "folder"});
}

} // namespace FileRequestIntent
