#pragma once

class ToolRegistry;

namespace ToolExecutor {

// Declares "generate_project_pdf" (the architecture PDF of a project) and
// "generate_project_docs" (the documentation set and PROJECT.md) with their handlers.
// Called once at start-up.
void registerDocToolHandlers(ToolRegistry& registry);

} // namespace ToolExecutor
