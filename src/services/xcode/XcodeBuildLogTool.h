#pragma once

class ToolRegistry;

namespace ToolExecutor {

// Declares "xcode_parse_build_log", which turns an xcodebuild log into the summary of its
// errors and warnings for the fix loop. Called once at start-up.
void registerXcodeBuildLogTool(ToolRegistry& registry);

} // namespace ToolExecutor
