/*
 * Picks a run's folder by asking a chain of rules in order, where the first one that yields a path
 * ends the search. The two helpers judge the given root by opposite tests: a new app wants a
 * folder without Xcode project artifacts, an edit wants one that has them. An empty optional from
 * a helper means "no opinion" and passes the request on, not a failure.
 */
#include "services/engine/runs/ForegroundRunRoot.h"

#include "services/ai/FrontierModelStore.h"
#include "services/ai/LocalOllamaStore.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/AppleProjectFolder.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/understanding/LocalIntentRouter.h"

#include <QProcessEnvironment>

namespace ForegroundRunRoot {

namespace {

std::optional<QString> foregroundRootNewAppFolder(const QString& lower, const std::optional<QString>& projectRoot)
{
    const bool newApp = ProjectNameSanitizer::looksLikeNewAppBuildRequest(lower);
    const bool fixExisting = LocalIntentRouter::looksLikeFixExistingProjectIntent(lower);
    // The last alternative repeats the new-app and not-a-fix tests required below, so what it
    // really adds is the local direct-build setting and the exclusion of browser repairs.
    const bool tried = qEnvironmentVariableIsSet("DUZIVE_E2E_PROJECT") || FrontierModelStore::isActive()
        || (newApp && !fixExisting && !LocalIntentRouter::looksLikeWebBrowserRepair(lower)
            && LocalOllamaStore::aiDirectBuild());
    if (!tried || !newApp || fixExisting || !projectRoot || projectRoot->isEmpty())
        return std::nullopt;
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(*projectRoot);
    const QString projects = WorkspaceBoundaryGuard::normalizeWorkspacePath(DuziveInstallLayout::projectsRoot());
    // Both paths are normalized first, so two spellings of one folder compare equal. The projects
    // folder itself is refused, since the app would otherwise be built right among the other
    // projects.
    if (root != projects && !AppleProjectFolder::hasXcodeProjectArtifacts(root))
        return root;
    return std::nullopt;
}

std::optional<QString> foregroundRootExistingEdit(const QString& prompt, const std::optional<QString>& projectRoot)
{
    if (!ProjectNameSanitizer::looksLikeExistingProjectEdit(prompt))
        return std::nullopt;
    // A project found from the prompt wins over the given root, even when that root holds an Xcode
    // project.
    if (std::optional<QString> found = LocalIntentRouter::findProject(prompt))
        return found;
    if (!projectRoot || projectRoot->isEmpty())
        return std::nullopt;
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(*projectRoot);
    if (AppleProjectFolder::hasXcodeProjectArtifacts(root))
        return root;
    return std::nullopt;
}

} // namespace

QString effective(const QString& prompt, const std::optional<QString>& projectRoot)
{
    const QString lower = prompt.toLower();
    // Must stay first: a fresh folder already chosen for a new app would otherwise lose to a path
    // derived from the prompt's wording.
    if (std::optional<QString> fresh = foregroundRootNewAppFolder(lower, projectRoot))
        return *fresh;
    if (std::optional<QString> named = ProjectNameSanitizer::explicitNamedProjectPath(prompt))
        return *named;
    if (std::optional<QString> edited = foregroundRootExistingEdit(prompt, projectRoot))
        return *edited;
    if (std::optional<QString> fan = ProjectNameSanitizer::fanControlProjectPath(prompt))
        return *fan;
    if (std::optional<QString> intended = ProjectNameSanitizer::intendedProjectPath(prompt))
        return *intended;
    if (std::optional<QString> calculator = ProjectNameSanitizer::calculatorProjectPath(prompt))
        return *calculator;
    if (LocalIntentRouter::looksLikeDirectScaffoldTask(lower))
        return LocalIntentRouter::scaffoldRoot(prompt);
    if (std::optional<QString> reconciled = ProjectNameSanitizer::reconcileProjectPath(projectRoot, prompt))
        return *reconciled;
    // Only an absent root falls through to the projects folder; a present but empty one is
    // returned as it is.
    if (projectRoot)
        return *projectRoot;
    return DuziveInstallLayout::projectsRoot();
}

} // namespace ForegroundRunRoot
