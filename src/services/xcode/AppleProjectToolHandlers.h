#pragma once

class ToolRegistry;

namespace ToolExecutor {

// "xcode_run", "xcode_fix_signing" and "fix_web_browser": the agent's repairs and runs
// of generated Apple apps. Each works on the project folder of its "path" argument (else
// the project root) and only inside the workspace.
void registerAppleProjectToolHandlers(ToolRegistry& registry);

} // namespace ToolExecutor
