#pragma once

#include <QString>

#include "services/devtools/DevtoolsToolHandlers.h"

namespace ToolExecutor {

// The family of remote hosts: "ssh_run" and "resolve_ssh_profile".
void registerRemoteToolHandlers(ToolRegistry& registry, DefaultSshHost defaultSshHost);

} // namespace ToolExecutor

// The names of the tools above that other code calls by name.
namespace RemoteTools {
inline constexpr QLatin1StringView sshRun{"ssh_run"};
} // namespace RemoteTools
