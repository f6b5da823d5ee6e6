#pragma once

#include "services/tools/ToolResult.h"

#include <QString>
#include <optional>

// The build half of the self-build sandbox (its copies and paths are with the
// foundation's SandboxManager): it runs commands, so it lives with the self-build
// sandbox, not in the foundation.
namespace SandboxManager {

// Builds a sandbox (none: the active one) with the program's own CMake build, configure
// then build, through the shell runner: output streams to the current tool call, a stop
// ends it, a time-out fails it. A success, "✅ **Build Successful in Sandbox** …", only
// when both steps exited with status zero, else a failure, "❌ Sandbox build failed" with
// the start of both outputs. Worker threads only.
ToolResult buildInSandbox(const std::optional<QString>& sandbox = std::nullopt);

} // namespace SandboxManager
