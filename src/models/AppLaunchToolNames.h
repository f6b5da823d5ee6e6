#pragma once

#include <QString>

// The names of the app launch tool (ToolExecutor::registerAppLaunchToolHandlers) that other code
// calls by name, written once: the tools' declarations and the plans that call them read them from
// here.
namespace AppLaunchTools {
inline constexpr QLatin1StringView launchMacApp{"launch_mac_app"};
} // namespace AppLaunchTools
