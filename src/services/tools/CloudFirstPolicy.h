#pragma once

#include <QString>

// Project files live on the central server, not in the user's Documents folder: writes
// and edits there are refused with a text that points at the cloud projects.
namespace CloudFirstPolicy {

// True for the Documents folder of the home folder and everything below it, compared
// on the text as passed (a leading "~" expanded), so a relative path is never blocked.
bool isBlockedPath(const QString& path);

QString blockMessage(const QString& path);

} // namespace CloudFirstPolicy
