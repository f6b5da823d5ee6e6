#pragma once

#include <QString>
#include <functional>

#include "models/RemoteToolNames.h"

class ToolRegistry;

namespace ToolExecutor {

// The host "resolve_ssh_profile" describes when the call names none: the local-network
// inference host, which the model client knows.
using DefaultSshHost = std::function<QString()>;

// The family of remote hosts: "ssh_run" and "resolve_ssh_profile".
void registerRemoteToolHandlers(ToolRegistry& registry, DefaultSshHost defaultSshHost);

} // namespace ToolExecutor
