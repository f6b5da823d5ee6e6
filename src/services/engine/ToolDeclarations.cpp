/*
 * Fills one tool registry in a single pass, area by area. Each area adds its own tools through a
 * function that receives the registry; this code fixes their sequence and hands over two outside
 * dependencies, the default SSH host for the remote tools and the image analysis for the media
 * tools.
 */
#include "services/engine/ToolDeclarations.h"

#include "services/chat/ChatToolHandlers.h"
#include "services/devtools/AppLaunchToolHandlers.h"
#include "services/devtools/AppleProjectToolHandlers.h"
#include "services/devtools/CodeToolHandlers.h"
#include "services/devtools/DeviceToolHandlers.h"
#include "services/devtools/WindowsPortToolDeclarations.h"
#include "services/devtools/XcodeArchiveToolsProvider.h"
#include "services/devtools/XcodeBuildLogTool.h"
#include "services/devtools/XcodeCommandRepair.h"
#include "services/chat/GeminiVisionService.h"
#include "services/docs/DocToolHandlers.h"
#include "services/games/GameToolDeclarations.h"
#include "services/devtools/SystemAuditToolDeclaration.h"
#include "services/media/MediaToolHandlers.h"
#include "services/science/ScienceToolHandlers.h"
#include "services/generation/ProjectToolHandlers.h"
#include "services/tools/ToolsAreaHandlers.h"
#include "services/tools/BrowserToolDeclarations.h"
#include "services/workspace/BackupToolHandlers.h"

namespace ToolDeclarations {

// The SSH host is taken by value because it is moved into the remote tools; no step after that
// registration may use it.
void declareAll(ToolRegistry& registry, ToolExecutor::DefaultSshHost defaultSshHost)
{
    ToolExecutor::registerToolsAreaHandlers(registry);
    ToolExecutor::registerChatToolHandlers(registry);
    // The developer tools: code search and file operations, SSH, launching built apps,
    // calculation, the Windows port, devices and servers; then the Xcode command repair
    // goes into the shell runner and the Xcode tools into the archive.
    ToolExecutor::registerRemoteToolHandlers(registry, std::move(defaultSshHost));
    ToolExecutor::registerAppLaunchToolHandlers(registry);
    ToolExecutor::registerAppleProjectToolHandlers(registry);
    ToolExecutor::registerScienceToolHandlers(registry);
    ToolExecutor::registerCodeToolHandlers(registry);
    ToolExecutor::registerXcodeBuildLogTool(registry);
    ToolExecutor::declareWindowsPortTools(registry);
    ToolExecutor::registerDeviceToolHandlers(registry);
    // This call and the next take no registry: what they install lives outside it, so declaring
    // tools for a second registry runs both again.
    ToolExecutor::installXcodeCommandRepair();
    XcodeTools::installXcodeArchiveTools();
    ToolExecutor::registerProjectToolHandlers(registry);
    ToolExecutor::registerDocToolHandlers(registry);
    ToolExecutor::registerBackupToolHandlers(registry);
    // The image analysis is passed as a function, which keeps the choice of vision service here
    // instead of in the media tools' registration.
    ToolExecutor::registerMediaToolHandlers(registry, GeminiVisionService::analyzeImage);
    ToolExecutor::declareGameTools(registry);
    ToolExecutor::declareBrowserTools(registry);
    ToolExecutor::declareSystemAuditTool(registry);
}

} // namespace ToolDeclarations
