#pragma once

#include <QString>

// The names of the remote host tools (ToolExecutor::registerRemoteToolHandlers) that other code
// calls by name, written once: the tools' declarations and the plans that call them read them from
// here.
namespace RemoteTools {
inline constexpr QLatin1StringView sshRun{"ssh_run"};
} // namespace RemoteTools
