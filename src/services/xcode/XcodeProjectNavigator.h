#pragma once

#include "models/FileTreeNode.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What the workspace, the canvases and the documentation need to know about the Xcode
// project in a folder: whether there is one, which folder below a project folder holds
// it, its targets as "project.yml" declares them and the navigator tree that shows them
// (from "project.yml", or from the project file when there is none).
// No state; everything reads the disk on the caller's thread and changes nothing.
namespace XcodeProjectNavigator {

// A folder holding "project.yml" or an entry ending in ".xcodeproj"; false when the
// folder cannot be listed.
bool isXcodeProject(const QString& folder);

// The folder that holds the Xcode project for `folder`: the folder itself, else the first
// project among its children, else among its grandchildren (children by rank, then by
// name); none when there is none two levels down.
std::optional<QString> preferredXcodeRoot(const std::optional<QString>& folder);

// The search order of a child folder's name: "app", "ios", "macos"/"mac", then the rest.
int projectFolderPriority(const QString& name);

// One target of "project.yml": its key, its "type:" ("application" when it has none) and
// its source folders in file order: the "- path:" values, and the short forms
// "sources: [A, B]", "sources: A" and plain items listed below "sources:".
struct TargetInfo {
    QString name;
    QString type;
    QStringList sourcePaths;

    bool operator==(const TargetInfo&) const = default;
};

// The targets of the folder's "project.yml", read line by line as generated projects
// write it (no YAML parser); without one, a folder with "Sources" has one target named
// after the folder. Never fails.
QList<TargetInfo> parseTargets(const QString& folder);
QStringList targetNames(const QString& folder);

// The navigator tree of a project folder. With "project.yml": its targets with their
// source folders, "Docs", "Windows", the project bundle and the main top-level files.
// Without: the project file of the first ".xcodeproj" bundle, its targets (synthetic)
// with the files they build, its groups (synthetic) as it orders them and the bundle; what
// it names that is not on disk is marked missing. Null when that project file cannot be
// read (missing, damaged, too large), with the reason in `problem`; callers then show
// their plain tree.
FileTreeNode::Ptr buildTree(const QString& root, QString* problem = nullptr);

// The node of one file or folder and, down to depth 7, the folder's listed contents.
FileTreeNode::Ptr buildFolderNode(const QString& path, const QString& relative, int depth,
                                  const std::optional<QString>& icon);

// The symbol name of a file's icon, by its extension in lower case.
QString iconForFile(const QString& path);

} // namespace XcodeProjectNavigator
