#pragma once

#include "services/projects/SubProjectEntry.h"
#include "models/FileTreeNode.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// What the sub-project column acts on: the active project's folder, its declared kind
// and whether it has a Windows side. Finding them lists folders and may look for an
// Xcode project two levels down, so it is worked out on the pool and held by the column
// until the active entry, the open folder or the run state change.
struct SubProjectContext {
    // None: the column shows "Select a sub-project" and its project actions do nothing.
    std::optional<QString> activeProjectPath;
    // The active entry's kind in lower case; empty without an active entry.
    QString activeProjectType;
    bool isWindowsProject = false;

    bool operator==(const SubProjectContext&) const = default;

    // The folder the column acts on: for an active entry, the folder holding its Xcode
    // project (the entry's folder or one or two levels down), else the entry's path as
    // stored; without one, the open folder's Xcode project folder, else none. Blocking.
    static std::optional<QString> resolveActiveProjectPath(const std::optional<SubProjectEntry>& active,
                                                           const std::optional<QUrl>& rootURL);
    // The whole context. Blocking.
    static SubProjectContext resolve(const std::optional<SubProjectEntry>& active, const std::optional<QUrl>& rootURL);

    // The tree of a project folder (normalised here) as the Files sidebar builds it
    // (`ProjectFilesTree`), for a folder the workspace's tree does not list. Blocking.
    static FileTreeNode::Ptr loadTree(const QString& projectPath);
};
