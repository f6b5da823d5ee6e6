/*
 * Adds two tools to the given registry, each pairing its names and catalogue row with a lambda
 * that reads the call's arguments and passes the work to ScienceCalculator. The lambdas capture
 * nothing, so they stay valid after registration has returned.
 */
#include "services/science/ScienceToolHandlers.h"

#include "services/science/ScienceCalculator.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

void registerScienceToolHandlers(ToolRegistry& registry)
{
    registry.add({.name = "compute",
                  .aliases = {"calculate"},
                  .catalogue = {{520, "compute", "Math/engineering calculation via Python", {{"expression"}}, {"expression"}}},
                  .handler = [](const ToolCall& call) {
                      // The catalogue offers only "expression"; "query" is named here as a second
                      // argument name.
                      return ScienceCalculator::compute(strElse(call.args, QStringLiteral("expression"), QStringLiteral("query")),
                                                        call.cancel);
                  }});
    registry.add({.name = ScienceTools::marsMissionPlan,
                  .aliases = {"compute_mars_transfer"},
                  .catalogue = {{510, ScienceTools::marsMissionPlan,
                                  "Mars rover launch windows, Hohmann transfer time, mission timeline",
                                  {{"year", true}},
                                  {}}},
                  .handler = [](const ToolCall& call) {
                      // Zero stands for "no year given", so an explicit 0 also selects the current
                      // year. No cancel token is passed on, unlike for "compute".
                      const qint64 year = integer(call.args, QStringLiteral("year"), 0);
                      return ScienceCalculator::marsMissionPlan(year == 0 ? std::nullopt : std::optional<int>(int(year)));
                  },
                  .presentation = {.icons = {{ScienceTools::marsMissionPlan, "doc.richtext"}}}});
}

} // namespace ToolExecutor
