#pragma once

#include "models/ShellToolNames.h"

#include <QString>

class ToolRegistry;

namespace ToolExecutor {

// The family of files, shell and code search.
void registerShellToolHandlers(ToolRegistry& registry);

} // namespace ToolExecutor
