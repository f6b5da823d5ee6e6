#pragma once

#include "platform/Setting.h"

// The studio preferences: "ws." and the property name. StudioPreferences reads each
// once and writes it back on change; a few parts read their key directly instead.
// Enumerations are stored as their raw texts.
namespace StudioSettings {

// The built-in browser tools refuse to run while it is off.
inline const Setting<bool> browserAutoRun{"ws.browserAutoRun", true};

inline const Setting<QString> queueMode{"ws.queueMode", QStringLiteral("multitask")};
inline const Setting<bool> submitWithCmdEnter{"ws.submitWithCmdEnter", false};
inline const Setting<bool> agentAutocomplete{"ws.agentAutocomplete", true};
inline const Setting<QString> runMode{"ws.runMode", QStringLiteral("run_everything")};
inline const Setting<bool> webSearchEnabled{"ws.webSearchEnabled", true};
inline const Setting<bool> systemNotifications{"ws.systemNotifications", true};
inline const Setting<bool> completionSound{"ws.completionSound", false};
inline const Setting<QString> themeMode{"ws.themeMode", QStringLiteral("dark")};
inline const Setting<int> uiFontSize{"ws.uiFontSize", 13};
inline const Setting<int> codeFontSize{"ws.codeFontSize", 12};
inline const Setting<double> toolCallDensity{"ws.toolCallDensity", 0.7};
inline const Setting<bool> autoIndexFolders{"ws.autoIndexFolders", true};
inline const Setting<int> maxWorktrees{"ws.maxWorktrees", 25};
inline const Setting<QString> httpCompatMode{"ws.httpCompatMode", QStringLiteral("HTTP/2")};
inline const Setting<bool> tabEnabled{"ws.tabEnabled", true};
inline const Setting<bool> hooksEnabled{"ws.hooksEnabled", true};
inline const Setting<bool> superMaxEnabled{"ws.superMaxEnabled", true};
inline const Setting<bool> useAllModelsEnabled{"ws.useAllModelsEnabled", false};
inline const Setting<bool> hyperArmyEnabled{"ws.hyperArmyEnabled", true};
inline const Setting<bool> blueprintBeforeExecute{"ws.blueprintBeforeExecute", true};
inline const Setting<bool> autoApproveBlueprint{"ws.autoApproveBlueprint", false};
inline const Setting<bool> strictObedience{"ws.strictObedience", true};
inline const Setting<bool> autoModelRoute{"ws.autoModelRoute", true};
inline const Setting<int> workerCount{"ws.workerCount", 7};
inline const Setting<QString> agentChatMode{"ws.agentChatMode", QStringLiteral("multitask")};
inline const Setting<double> agentPanelWidth{"ws.agentPanelWidth", 1100.0};
inline const Setting<double> sidebarWidth{"ws.sidebarWidth", 260.0};
inline const Setting<double> agentStatusColumnWidth{"ws.agentStatusColumnWidth", 300.0};
inline const Setting<bool> agentPanelHidden{"ws.agentPanelHidden", false};
inline const Setting<bool> sidebarExpanded{"ws.sidebarExpanded", false};
inline const Setting<double> centerOutputPanelHeight{"ws.centerOutputPanelHeight", 180.0};
inline const Setting<bool> centerOutputPanelVisible{"ws.centerOutputPanelVisible", true};
inline const Setting<double> canvasBridgeWidth{"ws.canvasBridgeWidth", 440.0};
inline const Setting<double> subProjectTreeWidth{"ws.subProjectTreeWidth", 200.0};
inline const Setting<QStringList> collapsedRepositoryPaths{"ws.collapsedRepositoryPaths", QStringList()};

} // namespace StudioSettings
