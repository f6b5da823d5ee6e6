/*
 * Fills the build-status hooks with calls to the intent router and the smoke audit, so the checks
 * reach both through plain functions.
 */
#include "services/engine/entry/ProjectReadinessHooks.h"

#include "services/projects/SmokeTestProtocol.h"
#include "services/understanding/LocalIntentRouter.h"

ProjectBuildStatus::ReadinessHooks projectReadinessHooks()
{
    ProjectBuildStatus::ReadinessHooks hooks;
    // None of these lambdas captures anything, so the returned hooks may outlive this call.
    hooks.findProject = [](const QString& name) { return LocalIntentRouter::findProject(name); };
    hooks.isReadinessQuestion = [](const QString& lower) {
        return LocalIntentRouter::looksLikeProjectReadinessQuestion(lower);
    };
    hooks.isSelfWork = [](const QString& lower) { return LocalIntentRouter::looksLikeVodozevSelfWork(lower); };
    hooks.audit = [](const QString& path) {
        const SmokeTestProtocol::AuditResult audit = SmokeTestProtocol::audit(path);
        // Carries over just the verdict and the issues, so callers of the hook need no
        // SmokeTestProtocol type.
        return ProjectBuildStatus::ReadinessHooks::Audit{audit.isFunctional, audit.issues};
    };
    return hooks;
}
