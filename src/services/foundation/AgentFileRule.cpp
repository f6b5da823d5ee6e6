#include "services/foundation/AgentFileRule.h"

#include "platform/PathText.h"
#include "services/foundation/AgentSandbox.h"
#include "services/foundation/ProjectVaultGuard.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

namespace AgentFileRule {

std::optional<QString> readRefusal(const QString& path)
{
    const QString normalised = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (normalised.isEmpty())
        return std::nullopt;
    if (ProjectVaultGuard::isInsideVault(normalised))
        return QStringLiteral("Error: refused to read ") + normalised
            + QStringLiteral(": it is the project's credential vault, which the agent cannot read");
    const QString real = WorkspaceBoundaryGuard::realPath(normalised);
    for (const QString& entry : AgentSandbox::hiddenEntries()) {
        if (PathText::liesUnder(normalised, entry) || PathText::liesUnder(real, WorkspaceBoundaryGuard::realPath(entry)))
            return QStringLiteral("Error: refused to read ") + normalised
                + QStringLiteral(": it is hidden from the agent (DUZIVE's own files, private keys and other tools' "
                                 "credentials), as from its commands");
    }
    return std::nullopt;
}

} // namespace AgentFileRule
