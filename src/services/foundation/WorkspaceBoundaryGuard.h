#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What a path means on this machine and where agents may write.
//
// normalizeWorkspacePath() runs on every path before use: tilde expansion and
// standardisation, plus pulling paths written for another user or another install
// (macOS and Linux forms) onto this install. The write boundary is five writable
// roots: the install's Projects, Data and Data/cloud-temp folders, the
// application-support folder and its Projects folder (a root inside the user's
// Documents folder is dropped). The roots are rebuilt whenever a new install layout is
// saved. Inside them, the program's own state (OwnStateFolders: settings, secrets,
// chat store, MCP server list, logs, ...) is outside too; only the work folders carved
// out of it (Projects, cloud-temp, sandboxes, media) stay writable. Besides the textual
// test, a path also counts as outside when the real path of its deepest existing
// ancestor (symbolic links resolved) leaves the real roots or lands in own state, so a
// link inside Projects cannot carry writes elsewhere.
//
// Every operation is safe from any thread and never fails.
namespace WorkspaceBoundaryGuard {

QString normalizeWorkspacePath(const QString& path);

// How many full normalisations have run in this process (the inner ones of a
// normalisation not counted): what shows that a path made once is not made again.
quint64 normalizationCount();

// True when a write or delete at `path` is not allowed: outside every writable root,
// inside the program's own state, or inside its protected source tree.
bool isOutsideWorkspace(const QString& path);

// The refusal text for a write at `path` (the sandbox text for the protected source).
QString blockWriteMessage(const QString& path);

// The folder in which a new project is created: always the install's Projects folder.
QString redirectScaffoldRoot(const QString& proposedRoot, const QString& projectName);

// `path` when it is inside the workspace, else the Projects folder's entry of the
// same name when that exists, else none.
std::optional<QString> redirectBuildPath(const QString& path);

// True when a tool result is a boundary refusal that no retry can cure.
bool isFatalToolBlock(const QString& toolResult);

// The boundary rules appended to the agent's system prompt.
QString systemPromptBlock();

// The project path a chat may use, or none.
std::optional<QString> clampChatProjectPath(const std::optional<QString>& path);

// Writes the Projects folder's README.md when none exists.
void ensureStudioReadme();

// The current writable roots (expanded, standardised, Documents entries dropped), in
// the order: Projects, Data, Data/cloud-temp, application support, its Projects.
QStringList writableRoots();

// The path as the kernel would reach it: the deepest ancestor that exists (or is a link,
// even a dangling one) has its links resolved, and the missing tail is appended. Empty
// when the links loop.
QString realPath(const QString& path);

// True when the normalised `path` equals or lies under one of the writable roots. A
// textual test only: unlike isOutsideWorkspace(), it neither normalises nor resolves
// links, so callers that hold a normalised path can ask it cheaply.
bool pathMatchesAnyWritableRoot(const QString& path);

} // namespace WorkspaceBoundaryGuard
