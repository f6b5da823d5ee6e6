#pragma once

#include <QString>

// Paths inside the user's home folder and the personal-folder test (Desktop,
// Downloads, Documents). Safe from any thread.
namespace StudioHomePath {

// `component` inside the home folder; a leading "~/" and leading "/" are dropped.
QString join(const QString& component);
// Whether `path` is the home folder's `folder` or lies inside it (case-sensitive).
bool isUnderHome(const QString& path, const QString& folder);
// Whether `path` is in a Desktop, Downloads or Documents folder.
bool looksLikePersonalFolderPath(const QString& path);

} // namespace StudioHomePath
