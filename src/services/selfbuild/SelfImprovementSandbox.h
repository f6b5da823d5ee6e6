#pragma once

#include "services/tools/ToolResult.h"

// The chat's two ways into the program's own source (the master): a fresh sandbox copy
// opened as a project, and a build of the active sandbox. The master is only read. Both
// copy or build a whole tree: worker threads only.
namespace SelfImprovementLoop {

// Copies the master into a new sandbox (the active one from now on), writes its
// PROJECT.md and records it in the project list as "DUZIVE-Sandbox"; the chat answer
// names the protected master and the working copy. A failed copy is a failure with the
// sandbox manager's error and changes nothing.
ToolResult openSourceProject();

// Builds the active sandbox, copying the master into a new one first when none is active;
// an active sandbox whose folder is gone is reported, not replaced. The answer is the
// build's: a success, "✅ **Build Successful in Sandbox**", only when it built.
ToolResult buildDuziveInSandbox();

} // namespace SelfImprovementLoop
