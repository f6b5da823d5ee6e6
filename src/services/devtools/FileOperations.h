#pragma once

#include <QString>

// Copying, moving and renaming of files and folders for the agent, and the phrase tests
// with which the local planner recognises such a request. Every change passes the safety
// gate first and every change that succeeded is written to the audit log. The answers
// are status texts: "✅ ..." or "❌ ...".
//
// A destination that already exists is replaced, but only once the new content stands
// complete beside it, so a failure leaves the old destination in place. A path is never
// copied or moved onto itself, into itself, or onto a folder that holds it.
//
// All functions block (file work, and the gate may ask the user): worker threads only.
namespace FileOperations {

// Case-sensitive: the caller lower-cases the request when it wants that.
bool looksLikeCopyIntent(const QString& text);
bool looksLikeMoveIntent(const QString& text);
bool looksLikeRenameIntent(const QString& text);

QString copy(const QString& source, const QString& destination);
QString move(const QString& source, const QString& destination);
// Moves `path` to `newName` (trimmed) in the same folder. A name must stay a name: one
// holding "/" or that is "." or ".." is refused.
QString rename(const QString& path, const QString& newName);

} // namespace FileOperations
