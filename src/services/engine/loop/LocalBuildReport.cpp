/*
 * Decides from the disk and the request's wording whether a finished build may stand as the
 * answer. The success path resolves one root, then rules out shell projects, missing builds,
 * unsuitable requests and ambitious projects that fail their audit, in that order, before it picks
 * one of two texts. The other two functions hand their arguments straight to the scaffolder and
 * the project status check.
 */
#include "services/engine/loop/LocalBuildReport.h"

#include "services/engine/loop/AgentToolArgumentRepair.h"
#include "services/engine/live/ToolCallWording.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/SmokeTestProtocol.h"
#include "services/generation/ProjectScaffolder.h"
#include "services/jobs/DedeDaZezuzavCoordinator.h"
#include "services/projects/ProjectBuildStatus.h"
#include "services/projects/ProjectReadiness.h"
#include "services/projects/ShellAppContent.h"
#include "services/understanding/LocalIntentRouter.h"

namespace {

// The army test is asked as if the build had this many workers.
constexpr int kBuildReportArmyWorkers = 4;

} // namespace

namespace LocalBuildReport {

// Nothing here tests whether a model can be reached, yet both texts say the AI server was
// unreachable, so call this only once that is established.
std::optional<QString> localBuildSuccessMessage(const QString& task, const std::optional<QString>& projectRoot,
                                                qint64 buildsSucceeded, const RequestReading* known)
{
    // An absent root and an empty one are treated alike: both fall back to the projects folder.
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(
        projectRoot && !projectRoot->isEmpty() ? *projectRoot : AgentToolArgumentRepair::projectsFolder());
    if (ProjectNameSanitizer::isShellAppContent(root))
        return std::nullopt;
    // A counter of 0 is not enough to refuse: an app already built under the root also counts, and
    // the disk is searched only when the counter is below 1.
    if (buildsSucceeded < 1 && !ProjectBuildStatus::findBuiltApp(root))
        return std::nullopt;

    const RequestReading reading = RequestReading::of(ToolCallWording::extractUserTask(task), projectRoot, known);
    const RequestReading::Flags& said = reading.flags;
    // An edit or a run request is not answered by a build report.
    if (said.incrementalEdit || said.browserFeature || said.runOnly)
        return std::nullopt;

    const SmokeTestProtocol::AuditResult audit = SmokeTestProtocol::audit(root);
    // A functional project skips this block whatever was asked. A non-functional one is held back
    // only for research-first requests, browser projects or army-sized prompts; a simpler one
    // still gets its success text.
    if (!audit.isFunctional) {
        // Already asked under the classifier guard, which answers false past its depth.
        if (said.researchFirst || audit.kind == QLatin1String("web_browser")
            || DedeDaZezuzavCoordinator::shouldDeployArmy(reading.prompt, kBuildReportArmyWorkers))
            return std::nullopt;
    }

    if (said.directScaffold || reading.intent.kind.tag == MasterTaskIntent::KindTag::directScaffold)
        return QStringLiteral("✅ **Build succeeded** — ") + LocalIntentRouter::directScaffoldLabel(reading.lower)
            + QStringLiteral(" is ready in Xcode.\n\nLocal scaffold + xcodebuild completed ")
            + PlatformWords::onThisMachine()
            + QStringLiteral(". AI server was unreachable for follow-up steps — no action needed unless you want "
                             "edits.");
    // The noun follows the counter: 1 gives "(1 build)", 2 gives "(2 builds)".
    return QStringLiteral("✅ **Build succeeded ") + PlatformWords::onThisMachine() + QStringLiteral("** (")
        + QString::number(buildsSucceeded)
        + (buildsSucceeded == 1 ? QStringLiteral(" build") : QStringLiteral(" builds"))
        + QStringLiteral(").\n\nAI server unreachable — xcodebuild finished successfully anyway.");
}

void writeMinimalFrontierProject(const QString& path, const QString& name)
{
    // A failure is left for the build that follows to report.
    ProjectScaffolder::writeMinimalFrontierProject(path, name);
}

std::optional<QString> localProjectCheckReply(const QString& task, const QString& root)
{
    return ProjectBuildStatus::instantReply(task, root);
}

} // namespace LocalBuildReport
