#pragma once

#include "models/ScienceToolNames.h"

#include <QString>

class ToolRegistry;

namespace ToolExecutor {

// Registers "compute" and "mars_mission_plan" (with their aliases).
void registerScienceToolHandlers(ToolRegistry& registry);

} // namespace ToolExecutor
