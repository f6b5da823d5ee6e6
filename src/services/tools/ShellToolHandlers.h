#pragma once

class ToolRegistry;

namespace ToolExecutor {

// The family of files, shell and code search.
void registerShellToolHandlers(ToolRegistry& registry);

} // namespace ToolExecutor
