#pragma once

#include <QString>
#include <functional>

class ToolRegistry;

namespace ToolExecutor {

// The host "resolve_ssh_profile" describes when the call names none: the local-network
// inference host, which the model client knows.
using DefaultSshHost = std::function<QString()>;

// Declares the developer tools (code search and file operations, SSH, launching built
// apps, calculation, the Windows port, devices and servers) with their handlers where
// they have landed, and installs the Xcode command repair into the shell runner; called
// once at start-up.
void registerDevtoolsToolHandlers(ToolRegistry& registry, DefaultSshHost defaultSshHost);

} // namespace ToolExecutor
