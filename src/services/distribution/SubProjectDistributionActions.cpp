/*
 * Translates the menu's own action and platform values into calls on AppDistributionService and
 * passes each result back unchanged.
 */
#include "services/distribution/SubProjectDistributionActions.h"

#include "services/distribution/AppDistributionService.h"

namespace SubProjectDistributionActions {

QString platformName(Platform platform)
{
    return platform == Platform::iOS ? QStringLiteral("iOS") : QStringLiteral("macOS");
}

QCoro::Task<ToolResult> run(Action action, Platform platform, QString projectPath)
{
    using AppDistributionService::DistributionPlatform;
    // Anything other than iOS becomes macOS, so a platform added to the enum needs its own case
    // here and in platformName().
    const DistributionPlatform target =
        platform == Platform::iOS ? DistributionPlatform::iOS : DistributionPlatform::macOS;
    switch (action) {
    case Action::archive:
        co_return co_await AppDistributionService::archive(std::move(projectPath), target);
    case Action::validate:
        co_return co_await AppDistributionService::validate(std::move(projectPath), target);
    case Action::uploadTestFlight:
        co_return co_await AppDistributionService::uploadTestFlight(std::move(projectPath), target);
    }
    // Reached only by a value outside the enumerators; the failure then carries no text.
    co_return ToolResult::failure(QString());
}

} // namespace SubProjectDistributionActions
