/*
 * Works out, from the active entry and the open folder, which project the column acts on, and
 * builds a file tree for a given folder. resolve finds the folder first because the Windows test
 * needs it. The functions are static and keep no state between calls, so a pool thread can run
 * them on copies.
 */
#include "views/workbench/SubProjectContext.h"

#include "services/xcode/XcodeProjectNavigator.h"
#include "services/distribution/WindowsDeploymentService.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/workspace/ProjectFilesTree.h"

std::optional<QString> SubProjectContext::resolveActiveProjectPath(const std::optional<SubProjectEntry>& active,
                                                                   const std::optional<QUrl>& rootURL)
{
    if (active) {
        // The normalised folder serves only the search for an Xcode project; when none is found,
        // the stored path is returned instead.
        const QString folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(active->path);
        if (std::optional<QString> xcodeRoot = XcodeProjectNavigator::preferredXcodeRoot(folder))
            return xcodeRoot;
        // Kept as stored: the entry's path is its identity and every action's argument.
        return active->path;
    }
    const std::optional<QString> root = rootURL ? std::optional<QString>(rootURL->toLocalFile()) : std::nullopt;
    return XcodeProjectNavigator::preferredXcodeRoot(root);
}

SubProjectContext SubProjectContext::resolve(const std::optional<SubProjectEntry>& active,
                                             const std::optional<QUrl>& rootURL)
{
    SubProjectContext context;
    context.activeProjectPath = resolveActiveProjectPath(active, rootURL);
    context.activeProjectType = active ? active->type.toLower() : QString();
    // Without a folder there is nothing to test, and the flag keeps its default of false.
    if (context.activeProjectPath)
        context.isWindowsProject
            = WindowsDeploymentService::isWindowsProject(*context.activeProjectPath, context.activeProjectType);
    return context;
}

FileTreeNode::Ptr SubProjectContext::loadTree(const QString& projectPath)
{
    return ProjectFilesTree::build(WorkspaceBoundaryGuard::normalizeWorkspacePath(projectPath)).tree;
}
