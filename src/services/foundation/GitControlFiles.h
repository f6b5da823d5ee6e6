#pragma once

#include <QString>
#include <QStringList>

// The parts of a git repository that decide what git runs: its configuration (which
// names an fsmonitor, filters, a credential helper, an ssh command, a hooks folder), its
// hooks, and the ".git" entry itself, whose "gitdir:" line or replacement would point git
// at configuration somebody else wrote. Everything else in ".git" (objects, refs, the
// index, logs) is data that `git add` and `git commit` must keep writing.
//
// A project is the agent's to change; these files are not: what the agent could plant
// there would run later with the rights of whoever runs git next (DUZIVE refreshing the
// Changes panel, the user in their own terminal). The file tools refuse them and the
// sandbox keeps them read-only. Any thread.
namespace GitControlFiles {

// True when `path` (absolute, standardised) names a repository's ".git" entry or its
// control files: ".git" itself, and inside it (or inside one of its "modules/..." or
// "worktrees/..." folders) "config", "config.worktree", "commondir", "gitdir" and
// "hooks" with everything under it. Names compare exactly. Pure text.
bool isControlPath(const QString& path);

// isControlPath() of the path as written (normalised, made absolute) or as the kernel
// reaches it (links resolved).
bool isControlPathAnyhow(const QString& path);

// The control entries that exist for the repository whose work tree is `folder`: its
// ".git" (a folder or a "gitdir:" file), the resolved git folder's config, worktree
// config, hooks folder and common folder's config and hooks, and the same for every
// submodule's git folder under "modules". Real paths; empty when `folder` holds no
// ".git". Reads a few small files.
QStringList controlEntries(const QString& folder);

// The repository work tree that holds `path`, looked for from `path` up to `ceiling`
// (both standardised; `path` under `ceiling`): the deepest folder there with a ".git".
// Empty when there is none.
QString workTreeHolding(const QString& path, const QString& ceiling);

// The refusal the file tools return for a write there.
QString blockWriteMessage(const QString& path);
QString reason();

} // namespace GitControlFiles
