// The local planner's chain: every rule in its order, first answer wins.
#include "services/understanding/LocalIntentRouterPlanner.h"

#include "models/ChatAttachment.h"
#include "platform/Text.h"
#include "services/understanding/BackupRequestIntent.h"
#include "services/understanding/FileRequestIntent.h"
#include "services/understanding/IntentRouteLog.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/LocalIntentRouterProjectPlans.h"
#include "services/understanding/LocalIntentRouterRoutes.h"
#include "services/understanding/LocalIntentRouterScaffoldPlans.h"
#include "services/understanding/ProjectTaskResolver.h"

namespace LocalIntentRouter {

namespace {

// The tag of a run plan: its summary's last word, which names the project or "Xcode".
QString plannerRunTag(const QString& summary)
{
    const QStringList words = summary.split(u' ', Qt::SkipEmptyParts);
    return QStringLiteral("runIt.") + (words.isEmpty() ? QStringLiteral("project") : words.last());
}

// What one stretch of the chain decided: a plan, the end of the chain without one
// (the model takes the request), or nothing yet.
struct ChainAnswer {
    bool decided = false;
    std::optional<Plan> plan;
};

ChainAnswer planned(std::optional<Plan> plan)
{
    return plan ? ChainAnswer{true, std::move(plan)} : ChainAnswer{};
}

ChainAnswer toTheModel() { return ChainAnswer{true, std::nullopt}; }

struct PlannerRequest {
    QString trimmed;
    QString lower;
    QString corrected;
    QString projectRoot;
};

// Projects by name, the program itself, the vault, backups and file operations.
ChainAnswer projectAndSystemSteps(const PlannerRequest& r)
{
    if (auto p = deleteProjectPlan(r.trimmed, r.lower))
        return planned(std::move(p));
    if (auto p = runItPlan(r.trimmed, r.lower, r.corrected, r.projectRoot)) {
        logIntentRoute(plannerRunTag(p->summary), r.trimmed);
        return planned(std::move(p));
    }
    if (ProjectTaskResolver::looksLikeListProjects(r.lower))
        return toTheModel();
    for (auto route : {auditLogRoute, selfBuildRoute, vaultListRoute, credentialRoute, orchestrationRoute}) {
        if (auto p = route(r.lower))
            return planned(std::move(p));
    }
    if (auto p = restoreBackupRoute(r.lower, r.corrected, r.projectRoot))
        return planned(std::move(p));
    if (auto p = backupRoute(r.lower, r.projectRoot))
        return planned(std::move(p));
    if (FileRequestIntent::looksLikeCopyIntent(r.lower)) {
        if (auto p = fileTransferPlan(r.corrected, r.lower, QStringLiteral("copy")))
            return planned(std::move(p));
    }
    if (FileRequestIntent::looksLikeMoveIntent(r.lower)) {
        if (auto p = fileTransferPlan(r.corrected, r.lower, QStringLiteral("move")))
            return planned(std::move(p));
    }
    return planned(renameRoute(r.lower, r.corrected));
}

// Debugging, status, hand-off of screenshot fixes, folders, projects, games and builds.
ChainAnswer workSteps(const PlannerRequest& r, const QList<ChatAttachment>& attachments, bool inferredRequiresCodeFix)
{
    if (auto p = ProjectTaskResolver::debugPlan(r.projectRoot, r.lower)) {
        logIntentRoute(QStringLiteral("debugBuild"), r.trimmed);
        return planned(std::move(p));
    }
    if (auto p = projectStatusPlan(r.trimmed, r.lower, r.projectRoot, attachments))
        return planned(std::move(p));
    if (handsOffToModel(r.trimmed, r.lower, attachments, inferredRequiresCodeFix))
        return toTheModel();
    if (auto p = openInXcodePlan(r.trimmed, r.lower, r.corrected, r.projectRoot))
        return planned(std::move(p));
    if (auto p = folderByPatternRoute(r.corrected))
        return planned(std::move(p));
    if (auto p = desktopFolderRoute(r.lower, r.corrected))
        return planned(std::move(p));
    if (auto p = openProjectPlan(r.trimmed, r.lower, r.corrected))
        return planned(std::move(p));
    if (auto p = gameStudioPlan(r.trimmed, r.lower, r.corrected, r.projectRoot))
        return planned(std::move(p));
    if (auto p = webBrowserRepairPlan(r.trimmed, r.lower))
        return planned(std::move(p));
    if (prefersResearchFirstAIBuild(r.lower)) {
        logIntentRoute(QStringLiteral("researchFirst.skipLocalPlan"), r.trimmed);
        return toTheModel();
    }
    if (auto p = directScaffoldPlan(r.trimmed, r.lower, r.corrected))
        return planned(std::move(p));
    if (auto p = windowsDeployPlan(r.trimmed, r.lower, r.projectRoot))
        return planned(std::move(p));
    if (auto p = duziveSystemAuditPlan(r.trimmed, r.lower))
        return planned(std::move(p));
    if (looksLikeImageRequest(r.lower)) {
        logIntentRoute(QStringLiteral("imageCreate"), r.trimmed);
        return ChainAnswer{true, imageCreatePlan(r.corrected, r.lower)};
    }
    return {};
}

// Opening things, web addresses, pictures, devices, web sites and small templates.
ChainAnswer openDeviceAndTemplateSteps(const PlannerRequest& r)
{
    if (auto p = openByNameRoute(r.lower, r.corrected, r.projectRoot))
        return planned(std::move(p));
    if (auto p = ownSourceRoute(r.lower))
        return planned(std::move(p));
    if (auto p = openXcodeByNameRoute(r.lower, r.corrected))
        return planned(std::move(p));
    if (auto p = webAddressRoute(r.trimmed))
        return planned(std::move(p));
    if (auto p = imageAnalysisRoute(r.lower, r.corrected))
        return planned(std::move(p));
    if (auto p = deviceAndSiteRoute(r.trimmed, r.lower, r.corrected, r.projectRoot))
        return planned(std::move(p));
    if (isToneGeneratorEditRoute(r.lower))
        return toTheModel();
    return planned(templateRoute(r.trimmed, r.lower, r.corrected));
}

PlannerRequest plannerRequest(const QString& request, const QString& projectRoot)
{
    PlannerRequest r;
    r.trimmed = Text::trimmed(request);
    r.lower = r.trimmed.toLower();
    r.corrected = correctText(r.trimmed);
    r.projectRoot = projectRoot;
    return r;
}

} // namespace

bool recognisesByItsWords(const QString& request)
{
    // The chain's rules in its order. A rule that reads nothing but the request is asked as
    // it is; of one that also looks on disk, only the words it starts from count. Left out:
    // the rules that need a project or file they find (delete, run, debug, status and open
    // a project, open by name), and the audit log and project list, which the instant
    // replies answer themselves.
    const PlannerRequest r = plannerRequest(request, QString());
    for (auto route : {selfBuildRoute, vaultListRoute, credentialRoute, orchestrationRoute}) {
        if (route(r.lower))
            return true;
    }
    if (BackupRequestIntent::looksLikeRestoreIntent(r.lower) || BackupRequestIntent::looksLikeBackupIntent(r.lower))
        return true;
    if ((FileRequestIntent::looksLikeCopyIntent(r.lower) && fileTransferPlan(r.corrected, r.lower, QStringLiteral("copy")))
        || (FileRequestIntent::looksLikeMoveIntent(r.lower) && fileTransferPlan(r.corrected, r.lower, QStringLiteral("move"))))
        return true;
    if (renameRoute(r.lower, r.corrected) || folderByPatternRoute(r.corrected) || desktopFolderRoute(r.lower, r.corrected))
        return true;
    if (looksLikeGameStudioRequest(r.lower) || looksLikeWebBrowserRepair(r.lower) || prefersResearchFirstAIBuild(r.lower)
        || windowsDeployPlan(r.trimmed, r.lower, QString()) || duziveSystemAuditPlan(r.trimmed, r.lower))
        return true;
    if (looksLikeVodozevSelfWork(r.lower) || looksLikeOpenXcodeIntent(r.lower, r.corrected) || webAddressRoute(r.trimmed)
        || imageAnalysisRoute(r.lower, r.corrected))
        return true;
    return deviceAndSiteRoute(r.trimmed, r.lower, r.corrected, QString()) || isToneGeneratorEditRoute(r.lower)
        || templateRoute(r.trimmed, r.lower, r.corrected);
}

std::optional<Plan> plan(const QString& request, const QString& projectRoot, const QList<ChatAttachment>& attachments,
                         bool inferredRequiresCodeFix)
{
    const PlannerRequest r = plannerRequest(request, projectRoot);
    ChainAnswer answer = projectAndSystemSteps(r);
    if (!answer.decided)
        answer = workSteps(r, attachments, inferredRequiresCodeFix);
    if (!answer.decided)
        answer = openDeviceAndTemplateSteps(r);
    return answer.plan;
}

} // namespace LocalIntentRouter
