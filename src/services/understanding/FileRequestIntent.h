#pragma once

#include <QString>

// The phrase tests with which the local planner recognises a request to copy, move or
// rename a file or folder (the developer tools' file operations carry them out).
// Case-sensitive: the caller lower-cases the request when it wants that.
namespace FileRequestIntent {

bool looksLikeCopyIntent(const QString& text);
bool looksLikeMoveIntent(const QString& text);
bool looksLikeRenameIntent(const QString& text);

} // namespace FileRequestIntent
