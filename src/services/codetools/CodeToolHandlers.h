#pragma once

#include "models/CodeToolNames.h"

#include <QString>

class ToolRegistry;

namespace ToolExecutor {

// The tools that work through the file, code and git services: copy, move, rename and open, the
// code searches, the repository summary and the pull-request review. Also installs the
// gates' tolerant matcher behind edit_file.
void registerCodeToolHandlers(ToolRegistry& registry);

} // namespace ToolExecutor
