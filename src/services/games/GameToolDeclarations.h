#pragma once

#include "models/GameToolNames.h"

#include <QString>

class ToolRegistry;

namespace ToolExecutor {

// The game tools: the 3D game studio and the ROM studio.
// Declared with their names and catalogue entries; until their implementations land,
// each answers that it is not available in this build yet.
void declareGameTools(ToolRegistry& registry);

} // namespace ToolExecutor
