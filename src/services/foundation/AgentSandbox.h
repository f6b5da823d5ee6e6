#pragma once

#include "platform/Sandbox.h"
#include "platform/Setting.h"

#include <QProcessEnvironment>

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
// temporary folder, and the agent's own build caches (toolCaches()); inside them a
// repository's configuration, hooks and ".git" entry stay read-only. Hidden: DUZIVE's
// own state (settings, data, secrets fallback, account, chat store, MCP files, logs,
// caches, the runtime folder), every private file under ~/.ssh (ssh and git still reach
// keys through the user's agent socket), the credential stores of other tools, and the
// secret-named variables of DUZIVE's environment. Masked where the machine allows it: a
// project's `.vault` and the desktop session's service sockets, through which a command
// could have the session manager start something outside the sandbox or read the
// keyring.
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

// The project folder of `path` when the agent may write there (a project in the
// install's Projects folders, a pulled cloud project, a self-build sandbox, the media
// folder): the work folder that holds it, or the folder directly inside that one which
// holds it. None for a path the agent cannot write. Worker threads only (it resolves
// links).
std::optional<QString> agentFolderHolding(const QString& path);

// What no agent may read, whichever way it acts (a command or DUZIVE's own file tools):
// DUZIVE's own folders (the relay token's among them), the private files under ~/.ssh,
// the credential stores of other tools, and the other hard links of the files they hold
// that lie in the home or work folders (HardLinkAliases.h: found only when such a file
// has several links, and kept). Each existing entry once, as its path is written (not
// resolved). A project's ".vault" is not listed: it is one per project
// (ProjectVaultGuard); prepare() masks it, made empty first so that a vault begun while a
// command runs is covered too. Worker threads only (it looks at the file system).
QStringList hiddenEntries();

// The deepest writable root or work folder that holds `path` (normalised, as written),
// outside DUZIVE's own state; empty when none does.
QString writableRootHolding(const QString& path);

// The folder of the agent's own build caches that commands may write, with the tools'
// cache folders in it (created when missing); commandEnvironment() points the build
// tools at them.
QStringList toolCaches();

// The names of DUZIVE's environment variables that a sandboxed command inherits although
// they look like secrets: the user lists them in this setting.
inline const Setting<QStringList> passedEnvironment{"duzive.sandbox.passedEnvironment", QStringList()};

// Whether an environment variable's name says it holds a secret (*KEY*, *SECRET*,
// *TOKEN*, *PASSWORD*, *CREDENTIAL*, the cloud providers' login variables).
bool looksSecret(const QString& name);

// The environment of a sandboxed command made from `child`: the variables it inherited
// from DUZIVE whose names look secret are dropped (the API keys DUZIVE was started with)
// unless `allowed` names them, those the caller set for this child are kept, and the
// build tools' cache variables point at the agent's own caches.
QProcessEnvironment commandEnvironment(const QProcessEnvironment& child, const QStringList& allowed);

// The text the tool catalogue's system prompt carries about the sandbox.
QString systemPromptBlock();

// Whether a failed command's output reads like the sandbox refused it.
bool looksRefused(const QString& output);

// The note appended to such a result for the model.
QString refusalNote(const std::optional<QString>& workspace);

} // namespace AgentSandbox
