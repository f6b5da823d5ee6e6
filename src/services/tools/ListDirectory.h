#pragma once

#include "services/tools/ToolResult.h"

#include <QString>

namespace ToolExecutor {

// One line per entry of the folder, no recursion, hidden entries included, names in
// ascending order: "📁 " + name for a folder (a link to one counts), "📄 " + name for
// anything else, joined with "\n" (an empty folder gives the empty text); an entry the
// agent may not read (AgentFileRule.h) ends in " (hidden from the agent)". Capped like
// shell output. The rule's refusal for a folder hidden from the agent; "Error: " + the
// normalised path when the folder cannot be listed.
// Reads the disk on the calling thread.
ToolResult listDirectory(const QString& path);

} // namespace ToolExecutor
