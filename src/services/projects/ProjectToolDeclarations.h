#pragma once

class ToolRegistry;

namespace ToolExecutor {

// The project tools: scaffolding, builds and tests, Xcode, documentation and backups.
// Declared with their names and catalogue entries; until their implementations land,
// each answers that it is not available in this build yet.
void declareProjectTools(ToolRegistry& registry);

} // namespace ToolExecutor
