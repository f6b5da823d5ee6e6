#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class WorkspacePath;

// Facts about project folders on disk: whether a folder holds an Apple project, and
// which folder really holds the Apple project that a path means.
namespace AppleProjectFolder {

// True when the folder holds "project.yml", "Package.swift" or an ".xcodeproj"; false
// also when it cannot be listed.
bool hasXcodeProjectArtifacts(const QString& folder);

// The child folders of `root` that are Xcode project folders, sorted by path.
QStringList xcodeProjectDirectories(const QString& root);

// The install's projects folder, or any folder named "Projects".
bool isProjectsFolder(const QString& path);

// The folder that really holds the Apple project for `path`: the path itself, a child
// project folder under the projects root, or a sibling under the projects root (a stale
// path is then linked to it). Never fails; falls back to the normalised path. May
// create that link: not on the main thread.
QString resolveAppleProjectDirectory(const QString& path,
                                     const std::optional<QString>& preferredName = std::nullopt);
// The same for a path already made.
QString resolveAppleProjectDirectory(const WorkspacePath& path,
                                     const std::optional<QString>& preferredName = std::nullopt);

} // namespace AppleProjectFolder
