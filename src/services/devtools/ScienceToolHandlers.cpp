#include "services/devtools/ScienceToolHandlers.h"

#include "services/devtools/ScienceCalculator.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

void registerScienceToolHandlers(ToolRegistry& registry)
{
    registry.add(QStringLiteral("compute"), [](const ToolCall& call) {
        return ScienceCalculator::compute(strElse(call.args, QStringLiteral("expression"), QStringLiteral("query")),
                                          call.cancel);
    });
    registry.add(QStringLiteral("mars_mission_plan"), [](const ToolCall& call) {
        const qint64 year = integer(call.args, QStringLiteral("year"), 0);
        return ScienceCalculator::marsMissionPlan(year == 0 ? std::nullopt : std::optional<int>(int(year)));
    });
}

} // namespace ToolExecutor
