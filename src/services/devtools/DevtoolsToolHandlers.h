#pragma once

#include <QString>
#include <functional>

class ToolRegistry;

namespace ToolExecutor {

// The host "resolve_ssh_profile" describes when the call names none: the local-network
// inference host, which the model client knows.
using DefaultSshHost = std::function<QString()>;

// Registers the handlers of the developer tools (SSH, launching built apps) and
// installs the Xcode command repair into the shell runner; called once at start-up.
void registerDevtoolsToolHandlers(ToolRegistry& registry, DefaultSshHost defaultSshHost);

} // namespace ToolExecutor
