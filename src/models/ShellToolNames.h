#pragma once

#include <QString>

// The names of the shell tools (ToolExecutor::registerShellToolHandlers) that other code calls by
// name, written once: the tools' declarations and the plans that call them read them from here.
namespace ShellTools {
inline constexpr QLatin1StringView runTerminal{"run_terminal"};
} // namespace ShellTools
