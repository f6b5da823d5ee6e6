#pragma once

#include <QString>

// The names of the science tools (ToolExecutor::registerScienceToolHandlers) that other code calls
// by name, written once: the tools' declarations and the plans that call them read them from here.
namespace ScienceTools {
inline constexpr QLatin1StringView marsMissionPlan{"mars_mission_plan"};
} // namespace ScienceTools
