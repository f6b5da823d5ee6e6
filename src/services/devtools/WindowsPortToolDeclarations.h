#pragma once

#include "models/WindowsPortToolNames.h"

#include <QString>

class ToolRegistry;

namespace ToolExecutor {

// The Windows port tools: the scaffold, its build, run and stop, and its installer.
// Declared with their names and catalogue entries; until their implementations land,
// each answers that it is not available in this build yet.
void declareWindowsPortTools(ToolRegistry& registry);

} // namespace ToolExecutor
