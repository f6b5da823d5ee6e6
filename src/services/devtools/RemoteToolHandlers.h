#pragma once

#include <QString>

#include "models/RemoteToolNames.h"
#include "services/devtools/DevtoolsToolHandlers.h"

namespace ToolExecutor {

// The family of remote hosts: "ssh_run" and "resolve_ssh_profile".
void registerRemoteToolHandlers(ToolRegistry& registry, DefaultSshHost defaultSshHost);

} // namespace ToolExecutor
