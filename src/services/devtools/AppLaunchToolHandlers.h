#pragma once

#include <QString>

class ToolRegistry;

namespace ToolExecutor {

// "launch_mac_app".
void registerAppLaunchToolHandlers(ToolRegistry& registry);

} // namespace ToolExecutor

// The names of the tools above that other code calls by name.
namespace AppLaunchTools {
inline constexpr QLatin1StringView launchMacApp{"launch_mac_app"};
} // namespace AppLaunchTools
