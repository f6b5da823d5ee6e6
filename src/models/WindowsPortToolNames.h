#pragma once

#include <QString>

// The names of the Windows port tools (ToolExecutor::declareWindowsPortTools) that other code
// calls by name, written once: the tools' declarations and the plans that call them read them from
// here.
namespace WindowsPortTools {
inline constexpr QLatin1StringView buildWindowsProject{"build_windows_project"};
inline constexpr QLatin1StringView buildWindowsSetup{"build_windows_setup"};
inline constexpr QLatin1StringView deployWindowsPort{"deploy_windows_port"};
inline constexpr QLatin1StringView runWindowsProject{"run_windows_project"};
inline constexpr QLatin1StringView stopWindowsProject{"stop_windows_project"};
} // namespace WindowsPortTools
