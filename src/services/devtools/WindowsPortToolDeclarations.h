#pragma once

#include <QString>

class ToolRegistry;

namespace ToolExecutor {

// The Windows port tools: the scaffold, its build, run and stop, and its installer.
// Declared with their names and catalogue entries; until their implementations land,
// each answers that it is not available in this build yet.
void declareWindowsPortTools(ToolRegistry& registry);

} // namespace ToolExecutor

// The names of the tools above that other code calls by name.
namespace WindowsPortTools {
inline constexpr QLatin1StringView buildWindowsProject{"build_windows_project"};
inline constexpr QLatin1StringView buildWindowsSetup{"build_windows_setup"};
inline constexpr QLatin1StringView deployWindowsPort{"deploy_windows_port"};
inline constexpr QLatin1StringView runWindowsProject{"run_windows_project"};
inline constexpr QLatin1StringView stopWindowsProject{"stop_windows_project"};
} // namespace WindowsPortTools
