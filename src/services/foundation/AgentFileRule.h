#pragma once

#include <QString>
#include <optional>

// What DUZIVE's own file tools may read for the agent: the same as the agent's commands
// can read in their sandbox (AgentSandbox::hiddenEntries(), a project's ".vault"), so that
// a file tool is no way around it. Reading the user's ordinary files outside the project
// stays allowed, as for commands.
namespace AgentFileRule {

// Why the agent may not read `path` (a file or a folder, as a tool names it), as the
// refusal the tool returns; nothing when it may. Worker threads only (it resolves links).
std::optional<QString> readRefusal(const QString& path);

} // namespace AgentFileRule
