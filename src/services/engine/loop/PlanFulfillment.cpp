#include "services/engine/loop/PlanFulfillment.h"

#include "services/engine/AgentSessionStats.h"
#include "services/engine/AgentToolArgumentRepair.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/games/GameToolDeclarations.h"
#include "services/projects/SmokeTestProtocol.h"
#include "services/projects/ProjectToolDeclarations.h"
#include "services/projects/ShellAppContent.h"
#include "services/tools/ToolRegistry.h"
#include "services/understanding/LocalIntentRouterPlan.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

using LocalPlan = LocalIntentRouter::Plan;

// The first call of that name, if any.
const LocalPlan::Step* localPlanFirstCall(const LocalPlan& plan, QLatin1StringView name)
{
    for (const LocalPlan::Step& step : plan.steps) {
        if (step.name == name)
            return &step;
    }
    return nullptr;
}

// The first call of a tool of one of `kinds` (what the called tool declares itself to
// be, as the run's counters count it), if any.
const LocalPlan::Step* localPlanFirstCallOf(const LocalPlan& plan, std::initializer_list<ToolKind> kinds)
{
    for (const LocalPlan::Step& step : plan.steps) {
        if (std::ranges::find(kinds, ToolRegistry::shared().kindOf(step.name)) != kinds.end())
            return &step;
    }
    return nullptr;
}

// The call's "path" argument when it is a text that says something.
std::optional<QString> localPlanPathArg(const LocalPlan::Step* step)
{
    if (!step)
        return std::nullopt;
    const QVariant value = step->args.value(QStringLiteral("path"));
    if (value.typeId() != QMetaType::QString || value.toString().trimmed().isEmpty())
        return std::nullopt;
    return value.toString();
}

} // namespace

PlanFulfillment PlanFulfillment::localPlanFulfilled(const LocalIntentRouter::Plan& plan, const QString& projectRoot,
                                                    const AgentSessionStats& stats)
{
    if (localPlanFirstCallOf(plan, {ToolKind::fileWrite, ToolKind::fileEdit}) && stats.mutationsSucceeded <= 0)
        return {false, QStringLiteral("no successful write_file/edit_file")};
    if (localPlanFirstCallOf(plan, {ToolKind::build}) && stats.buildsSucceeded == 0)
        return {false, QStringLiteral("build_project did not succeed")};
    const LocalPlan::Step* gameBuild = localPlanFirstCallOf(plan, {ToolKind::gameBuild});
    if (gameBuild && stats.buildsSucceeded == 0) {
        // A game build is proven by the page it leaves in its own folder. A build call
        // that names no folder proves nothing: looking in the working folder could find
        // an unrelated index.html and report a false success.
        const std::optional<QString> gamePath = localPlanPathArg(gameBuild);
        if (!gamePath)
            return {false, QStringLiteral("build_game did not succeed")};
        if (localPlanPathArg(localPlanFirstCall(plan, GameTools::scaffold3dGame))
            && QFileInfo(QDir(WorkspaceBoundaryGuard::normalizeWorkspacePath(*gamePath))
                             .filePath(QStringLiteral("index.html")))
                   .isFile())
            return {};
    }
    if (plan.calls(ProjectTools::scaffoldProject)) {
        const std::optional<QString> folder = AgentToolArgumentRepair::scaffoldOutputPath(plan, projectRoot);
        if (!folder)
            return {};
        if (ProjectNameSanitizer::isShellAppContent(*folder))
            return {false, QStringLiteral("scaffold produced placeholder shell — rich template required")};
        const SmokeTestProtocol::AuditResult audit = SmokeTestProtocol::audit(*folder);
        if (audit.isFunctional)
            return {};
        return {false, audit.issues.join(QStringLiteral("; "))};
    }
    return {};
}
