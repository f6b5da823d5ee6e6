#pragma once

#include "models/WindowsPortToolNames.h"

#include <QString>

class ToolRegistry;

namespace ToolExecutor {

// The Windows port tools: the scaffold, its build, run and stop, and its installer,
// answered by the Windows port service's blocking operations on the dispatcher's worker.
void declareWindowsPortTools(ToolRegistry& registry);

} // namespace ToolExecutor
