#pragma once

#include "services/tools/ToolResult.h"

#include <QString>
#include <tl/expected.hpp>

// Copying, moving and renaming of files and folders for the agent (request understanding
// recognises such a request with FileRequestIntent). Every change passes the safety
// gate first and every change that succeeded is written to the audit log. The answers
// are status texts: "✅ ..." or "❌ ...".
//
// A destination that already exists is replaced, but only once the new content stands
// complete beside it, so a failure leaves the old destination in place. A path is never
// copied or moved onto itself, into itself, or onto a folder that holds it.
//
// The agent's background jobs may swap what a path names for a link while an operation
// runs: every folder the operations change is opened below its writable root without
// following a link (AgentFilePlace), and every step is a rename or a write relative to
// those descriptors, so a swapped link makes the operation fail instead of reaching
// past it. A moved link moves itself; a link inside a copied folder is copied as a link.
// A copy's source may lie outside the project (the user's files may be read) but passes
// the agent's read rule (AgentFileRule), on its path and on each descriptor read.
//
// All functions block (file work, and the gate may ask the user): worker threads only.
namespace FileOperations {

ToolResult copy(const QString& source, const QString& destination);
ToolResult move(const QString& source, const QString& destination);
// Moves `path` to `newName` (trimmed) in the same folder. A name must stay a name: one
// holding "/" or that is "." or ".." is refused.
ToolResult rename(const QString& path, const QString& newName);

// The primitives under the operations above, without the gate and the audit, for the
// file context menus, which act on the user's own request. Each is done, or says why not.
bool itemExists(const QString& path); // a dangling link counts
tl::expected<void, QString> removeItemAt(const QString& path);
tl::expected<void, QString> copyItemTo(const QString& source, const QString& destination);
// A free hidden name beside `path` for staging a new item.
QString stagingPathBeside(const QString& path, const char* purpose);
// Puts `staged` in place of `destination`, which may exist: the old item is set aside
// first and removed only once the new one stands; on failure it is put back.
tl::expected<void, QString> replaceItem(const QString& staged, const QString& destination);

} // namespace FileOperations
