/*
 * Prepares a working copy of the program's source through SandboxManager and either registers it
 * as a project or builds it. The two functions share no variables here; what links them is the
 * active sandbox that SandboxManager keeps. An error from the preparation is returned before any
 * later step runs.
 */
#include "services/selfbuild/SelfImprovementSandbox.h"

#include "services/selfbuild/SandboxBuild.h"
#include "services/foundation/SandboxManager.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/generation/DocumentationGenerator.h"
#include "services/projects/ProjectRegistry.h"
#include "services/projects/SmokeTestProtocol.h"

#include <QMetaObject>

namespace SelfImprovementLoop {

ToolResult openSourceProject()
{
    const tl::expected<QString, QString> preparation = SandboxManager::prepareDuziveSelfBuild();
    if (!preparation)
        return ToolResult::failure(preparation.error());
    // The queued lambda below captures this string by value, because it may run after this
    // function has returned.
    const QString sandbox = *preparation;

    const QString folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(sandbox);
    // The audit has to come before the Markdown is written, since the writer takes the project
    // kind it found.
    const SmokeTestProtocol::AuditResult audit = SmokeTestProtocol::audit(folder);
    DocumentationGenerator::writeProjectMarkdown(folder, QStringLiteral("DUZIVE-Studio"), audit.kind);

    // The project list lives on the main thread; the answer does not wait for it.
    QMetaObject::invokeMethod(
        &ProjectRegistry::shared(),
        [sandbox] { ProjectRegistry::shared().record(QStringLiteral("DUZIVE-Sandbox"), sandbox, QStringLiteral("apple_app"), true); },
        Qt::QueuedConnection);

    return ToolResult::success(
        QStringLiteral("🧪 **Safe-build sandbox ready**\n\nMaster source is **protected** — agents cannot write to:\n`")
        + SandboxManager::masterPath() + QStringLiteral("`\n\nWorking copy:\n`") + sandbox
        + QStringLiteral("`\n\nAll edits and builds happen in the sandbox only.\nSay **build duzive** to compile in sandbox, "
                         "or edit files in chat targeting the sandbox path.\n\nWhen tests pass, say **Apply changes to "
                         "master** to merge sandbox → master."));
}

ToolResult buildDuziveInSandbox()
{
    // Tests only whether a sandbox is active, not whether its folder exists; buildInSandbox()
    // checks that.
    if (!SandboxManager::activeSandboxPath()) {
        const tl::expected<QString, QString> preparation = SandboxManager::prepareDuziveSelfBuild();
        if (!preparation)
            return ToolResult::failure(preparation.error());
    }
    // Called without a path, so the build looks up the active sandbox itself and relies on the
    // preparation above having set it.
    return SandboxManager::buildInSandbox();
}

} // namespace SelfImprovementLoop
