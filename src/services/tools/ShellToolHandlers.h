#pragma once

#include <QString>

class ToolRegistry;

namespace ToolExecutor {

// The family of files, shell and code search.
void registerShellToolHandlers(ToolRegistry& registry);

} // namespace ToolExecutor

// The names of the tools above that other code calls by name.
namespace ShellTools {
inline constexpr QLatin1StringView runTerminal{"run_terminal"};
} // namespace ShellTools
