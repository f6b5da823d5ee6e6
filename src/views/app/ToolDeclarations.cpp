/*
 * Fills a tool registry by passing it to one registration function after another, grouped by tool
 * area; the default SSH host goes to the devtools handlers alone.
 */
#include "views/app/ToolDeclarations.h"

#include "services/chat/ChatToolHandlers.h"
#include "services/games/GameToolSpecs.h"
#include "services/gates/SystemAuditToolSpec.h"
#include "services/media/MediaToolSpecs.h"
#include "services/projects/ProjectToolSpecs.h"
#include "services/tools/ToolsAreaHandlers.h"
#include "views/browser/BrowserToolSpecs.h"

namespace ToolDeclarations {

void declareAll(ToolRegistry& registry, ToolExecutor::DefaultSshHost defaultSshHost)
{
    ToolExecutor::registerToolsAreaHandlers(registry);
    ToolExecutor::registerChatToolHandlers(registry);
    // The parameter was taken by value and is not used again, so it can be moved on.
    ToolExecutor::registerDevtoolsToolHandlers(registry, std::move(defaultSshHost));
    ToolExecutor::declareProjectTools(registry);
    ToolExecutor::declareMediaTools(registry);
    ToolExecutor::declareGameTools(registry);
    ToolExecutor::declareBrowserTools(registry);
    ToolExecutor::declareSystemAuditTool(registry);
}

} // namespace ToolDeclarations
