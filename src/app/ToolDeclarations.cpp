#include "app/ToolDeclarations.h"

#include "services/chat/ChatToolHandlers.h"
#include "services/xcode/AppLaunchToolHandlers.h"
#include "services/xcode/AppleProjectToolHandlers.h"
#include "services/codetools/CodeToolHandlers.h"
#include "services/devices/DeviceToolHandlers.h"
#include "services/distribution/WindowsPortToolDeclarations.h"
#include "services/xcode/XcodeArchiveToolsProvider.h"
#include "services/xcode/XcodeBuildLogTool.h"
#include "services/xcode/XcodeCommandRepair.h"
#include "services/chat/GeminiVisionService.h"
#include "services/docs/DocToolHandlers.h"
#include "services/games/GameToolDeclarations.h"
#include "services/selftest/SystemAuditToolDeclaration.h"
#include "services/media/MediaToolHandlers.h"
#include "services/science/ScienceToolHandlers.h"
#include "services/generation/ProjectToolHandlers.h"
#include "services/tools/ToolsAreaHandlers.h"
#include "services/tools/BrowserToolDeclarations.h"
#include "services/workspace/BackupToolHandlers.h"

namespace ToolDeclarations {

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
    ToolExecutor::installXcodeCommandRepair();
    XcodeTools::installXcodeArchiveTools();
    ToolExecutor::registerProjectToolHandlers(registry);
    ToolExecutor::registerDocToolHandlers(registry);
    ToolExecutor::registerBackupToolHandlers(registry);
    ToolExecutor::registerMediaToolHandlers(registry, GeminiVisionService::analyzeImage);
    ToolExecutor::declareGameTools(registry);
    ToolExecutor::declareBrowserTools(registry);
    ToolExecutor::declareSystemAuditTool(registry);
}

} // namespace ToolDeclarations
