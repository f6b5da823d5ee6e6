#pragma once

class ToolRegistry;

namespace ToolExecutor {

// Declares the built-in browser's tools: their names, catalogue entries and the browser
// guard, without handlers. They need no web engine, so every program (the test programs
// too) knows the browser's tools; the handlers, which need the web engine, are attached by
// registerBrowserToolHandlers in the browser library.
void declareBrowserTools(ToolRegistry& registry);

} // namespace ToolExecutor
