#include "app/SelfBuildPlanActions.h"

#include "services/engine/common/LocalPlanActions.h"
#include "services/release/E2EOrchestrator.h"
#include "services/selfbuild/SelfImprovementSandbox.h"
#include "services/tools/ToolContext.h"
#include "services/understanding/OrchestrationPlaybook.h"

namespace SelfBuildPlanActions {

namespace {

// The work runs as if inside a tool call of the plan's run: every command it starts,
// however deep, takes the run's stop token, so Stop ends a copy's build or a release script.
LocalPlanActions::Action stoppable(std::function<ToolResult(const LocalPlanActions::Request&)> work)
{
    return [work = std::move(work)](const LocalPlanActions::Request& request, const CancelToken& cancel) {
        ToolContext context;
        context.cancel = cancel;
        context.origin = request.origin;
        const ToolContextScope scope(context);
        return work(request);
    };
}

} // namespace

void install(LocalPlanActions& actions)
{
    const auto open = stoppable([](const LocalPlanActions::Request&) { return SelfImprovementLoop::openSourceProject(); });
    actions.install(QStringLiteral("Open DUZIVE source for self-improvement"), open);
    actions.install(QStringLiteral("Open DUZIVE sandbox for self-improvement"), open);
    actions.install(QStringLiteral("Build DUZIVE in sandbox"),
                    stoppable([](const LocalPlanActions::Request&) { return SelfImprovementLoop::buildDuziveInSandbox(); }));
    actions.install(QStringLiteral("Smoke test orchestration intelligence"),
                    stoppable([](const LocalPlanActions::Request&) { return E2EOrchestrator::runSmokeOrchestration(); }));
    // A request from another device is confirmed here first (the actions' own origin gate).
    actions.install(QStringLiteral("Deploy DUZIVE Mac Windows website"),
                    stoppable([](const LocalPlanActions::Request&) { return E2EOrchestrator::startFullDeploy(); }));
    actions.install(QStringLiteral("Create E2E orchestration script"),
                    stoppable([](const LocalPlanActions::Request& request) {
                        return E2EOrchestrator::createE2EScript(request.prompt);
                    }));
    actions.install(QStringLiteral("Show orchestration playbook"),
                    [](const LocalPlanActions::Request&, const CancelToken&) {
                        return ToolResult::success(OrchestrationPlaybook::workflowMarkdown());
                    });
}

} // namespace SelfBuildPlanActions
