#pragma once

#include "platform/Sandbox.h"

#include <QString>
#include <QStringList>
#include <optional>

// The sandbox of every command the agent starts: what it may change and what it may not
// even read. The agent's own gates rate a command and ask; this boundary is what holds
// when a rating is wrong, because the kernel enforces it on the command and everything it
// starts.
//
// Writable: the project the agent works in (without a project, the work folders of the
// install: its Projects folders and the pulled cloud projects) and the folder the
// command works in where the file tools may write it too, the install's media folder
// (where the media tools assemble their frames and videos), the command's own
// temporary folder, and the build tools' caches (toolCaches()). Hidden: DUZIVE's own
// state (settings, data, secrets fallback, account, chat store, MCP files, logs, caches)
// and the private keys in ~/.ssh (ssh and git still reach keys through the user's agent
// socket). Masked where the machine allows it: a project's `.vault` and the desktop
// session's service sockets, through which a command could have the session manager
// start something outside the sandbox or read the keyring.
namespace AgentSandbox {

struct Prepared {
    std::optional<Sandbox::Policy> policy; // none: no sandbox on this machine
    QString error;                         // set when the sandbox cannot be set up
};

// The policy of a command run for `workspace` (none: no project) in `workingFolder`
// with its temporary folder `tempFolder`. A working folder that the file tools may write
// as well (a game or media folder a tool works in) is writable too; one outside the
// workspace boundary (the home folder, DUZIVE's own state) never is. Worker threads
// only (it may look at the file system and probe the kernel once).
Prepared prepare(const std::optional<QString>& workspace, const std::optional<QString>& workingFolder,
                 const QString& tempFolder);

// The build tools' cache folders under the home folder that commands may write, each
// created when its tool is installed and the folder is missing.
QStringList toolCaches();

// The text the tool catalogue's system prompt carries about the sandbox.
QString systemPromptBlock();

// Whether a failed command's output reads like the sandbox refused it.
bool looksRefused(const QString& output);

// The note appended to such a result for the model.
QString refusalNote(const std::optional<QString>& workspace);

} // namespace AgentSandbox
