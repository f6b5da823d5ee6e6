#pragma once

#include <QString>

class ToolRegistry;

namespace ToolExecutor {

// Registers "compute" and "mars_mission_plan" (with their aliases).
void registerScienceToolHandlers(ToolRegistry& registry);

} // namespace ToolExecutor

// The names of the tools above that other code calls by name.
namespace ScienceTools {
inline constexpr QLatin1StringView marsMissionPlan{"mars_mission_plan"};
} // namespace ScienceTools
