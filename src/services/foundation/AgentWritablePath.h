#pragma once

#include <QString>
#include <optional>

// Whether something DUZIVE reads or runs with the user's rights (git's configuration for
// a push, an approved MCP server's script) could have been written by the agent. Worker
// threads only (it resolves links).
namespace AgentWritablePath {

// True when `path`, by its name or where its links lead, lies in `project` (the folder
// the agent works in), in a folder the sandbox lets the agent write
// (AgentSandbox::agentFolderHolding), in a command's own temporary folder, or in
// /dev/shm (shared with commands where the sandbox has no mount namespace of its own).
bool agentCanWrite(const QString& path, const std::optional<QString>& project = std::nullopt);

} // namespace AgentWritablePath
