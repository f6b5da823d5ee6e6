#pragma once

class ToolRegistry;

namespace ToolExecutor {

// Registers the chat area's tool handlers ("web_search"); called once at start-up.
void registerChatToolHandlers(ToolRegistry& registry);

} // namespace ToolExecutor
