#include "views/workbench/SubProjectContext.h"

#include "services/xcode/XcodeProjectNavigator.h"
#include "services/distribution/WindowsDeploymentService.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/files/FolderListing.h"
#include "services/projects/SubProjectTreeScanner.h"

namespace {

constexpr int kTreeMaxDepth = 6;

} // namespace

std::optional<QString> SubProjectContext::resolveActiveProjectPath(const std::optional<SubProjectEntry>& active,
                                                                   const std::optional<QUrl>& rootURL)
{
    if (active) {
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
    if (context.activeProjectPath)
        context.isWindowsProject
            = WindowsDeploymentService::isWindowsProject(*context.activeProjectPath, context.activeProjectType);
    return context;
}

QList<SubProjectTreeNode> SubProjectContext::loadTree(const QString& projectPath, const CancelToken* cancel)
{
    // What the Files tree never shows (dependency, build and cache folders) the column
    // does not show either: one folder looks the same in both.
    return SubProjectTreeScanner::walk(WorkspaceBoundaryGuard::normalizeWorkspacePath(projectPath), 0, kTreeMaxDepth, cancel,
                                       &FolderListing::isBuildOrDependencyName);
}
