#pragma once

class ToolRegistry;

namespace ToolExecutor {

// Declares the built-in browser's tools: their names, catalogue entries and the browser
// guard, without handlers. This file is built with the other views, so that every
// program (the test programs too) knows the browser's tools; the handlers, which need the
// web engine, are attached by registerBrowserToolHandlers.
void declareBrowserTools(ToolRegistry& registry);

} // namespace ToolExecutor
