#pragma once

#include <QString>
#include <QStringList>

// Where DUZIVE keeps its own state, and the work folders carved out of it.
//
// Own state is everything the program itself reads back and trusts: the
// application-support folder (install layout, secrets fallback, chat store, MCP server
// list and approvals, SSH host profiles, ...), the config folder (settings), the state
// folder (logs and audit logs), the cache folder, the runtime folder (the tunnel's
// configuration with its relay token, the phone's frames), the install's Data folder
// (the account folder, ...), the operations folder in the home folder (the relay token
// the user keeps there) and the application bundle. Inside those only the work
// folders are for agents: the Projects folders, the pulled cloud projects
// (Data/cloud-temp), the self-build sandboxes, the generated media and the agent's own
// build caches. Every list is
// taken from the current install layout and XDG folders, so a setting that moves a
// folder moves the rule with it.
namespace OwnStateFolders {

// The build caches of the agent's commands (npm, pip, cargo, ... pointed here), apart
// from the user's own: what a command leaves in them is only ever run by another of the
// agent's commands, inside the sandbox. A work folder inside the cache folder.
QString agentCaches();

// The folder in the home folder where the user keeps the tokens of DUZIVE's operations
// ("~/.duzive_ops": the tunnel's relay token), which DUZIVE reads and trusts.
QString opsFolder();

// DUZIVE's own folders (and the bundle), expanded and standardised: the
// application-support, config, state, log, cache and runtime folders, the install's Data
// folder, the operations folder and the bundle.
QStringList ownFolders();

// The work folders, expanded and standardised.
QStringList workFolders();

// True when `path` belongs to the own state described by `own` and `work`: it lies
// under an own entry, and no work folder at least as deep as that entry holds it (an own
// folder inside a work folder stays own; a work folder inside an own folder is free).
// Pure text: the caller passes standardised (or resolved) paths and roots alike.
bool holds(const QString& path, const QStringList& own, const QStringList& work);

// holds() over ownFolders() and workFolders().
bool holds(const QString& path);

} // namespace OwnStateFolders
