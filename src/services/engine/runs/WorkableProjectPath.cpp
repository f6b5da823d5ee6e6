#include "services/engine/runs/WorkableProjectPath.h"

#include "platform/PathText.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/AppleProjectFolder.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/understanding/LocalIntentRouter.h"

namespace WorkableProjectPath {

std::optional<QString> resolveWorkableChatProjectPath(const std::optional<QString>& path, const QString& context)
{
    if (!path || path->isEmpty())
        return std::nullopt;
    // A folder the chat may not use (outside the writable roots, or the protected
    // source) is no workable path, whatever resolved it.
    const auto clamped = [](const QString& folder) { return WorkspaceBoundaryGuard::clampChatProjectPath(folder); };
    const QString normalized = WorkspaceBoundaryGuard::normalizeWorkspacePath(*path);
    const std::optional<QString> locked = ProjectNameSanitizer::resolveLockedSessionPath(normalized);
    if (locked && LocalIntentRouter::isOpenScaffoldProject(*locked))
        return clamped(*locked);

    std::optional<QString> preferredName = ProjectNameSanitizer::inferSemanticName(context);
    // A browser feature asked for inside another locked project is work on that project,
    // not a move to the browser project.
    if (preferredName == QLatin1String("RovevovovareRurEvirori")
        && ProjectNameSanitizer::shouldPreserveLockedProjectPath(path, context)) {
        preferredName = locked ? std::optional<QString>(PathText::lastComponent(*locked)) : std::nullopt;
    }
    return clamped(AppleProjectFolder::resolveAppleProjectDirectory(normalized, preferredName));
}

} // namespace WorkableProjectPath
