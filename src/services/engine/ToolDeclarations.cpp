#include "services/engine/ToolDeclarations.h"

#include "services/chat/ChatToolHandlers.h"
#include "services/chat/GeminiVisionService.h"
#include "services/docs/DocToolHandlers.h"
#include "services/games/GameToolDeclarations.h"
#include "services/devtools/SystemAuditToolDeclaration.h"
#include "services/media/MediaToolHandlers.h"
#include "services/generation/ProjectToolHandlers.h"
#include "services/tools/ToolsAreaHandlers.h"
#include "services/tools/BrowserToolDeclarations.h"
#include "services/workspace/BackupToolHandlers.h"

namespace ToolDeclarations {

void declareAll(ToolRegistry& registry, ToolExecutor::DefaultSshHost defaultSshHost)
{
    ToolExecutor::registerToolsAreaHandlers(registry);
    ToolExecutor::registerChatToolHandlers(registry);
    ToolExecutor::registerDevtoolsToolHandlers(registry, std::move(defaultSshHost));
    ToolExecutor::registerProjectToolHandlers(registry);
    ToolExecutor::registerDocToolHandlers(registry);
    ToolExecutor::registerBackupToolHandlers(registry);
    ToolExecutor::registerMediaToolHandlers(registry, GeminiVisionService::analyzeImage);
    ToolExecutor::declareGameTools(registry);
    ToolExecutor::declareBrowserTools(registry);
    ToolExecutor::declareSystemAuditTool(registry);
}

} // namespace ToolDeclarations
