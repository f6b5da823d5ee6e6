#pragma once

#include "services/tools/ToolResult.h"

#include <QString>

namespace ToolExecutor {

// The file's UTF-8 text, split at "\n": more than `maxLines` lines keeps the first
// `maxLines` and ends with "\n…[N more lines]…" (a negative limit counts as 0), then the
// shared output cap. The path check's text for a placeholder path; the read rule's
// refusal for what is hidden from the agent (AgentFileRule.h); "Error: cannot read "
// + the normalised path for a missing, unreadable, oversized or non-UTF-8 file.
ToolResult readFile(const QString& path, qint64 maxLines);

} // namespace ToolExecutor
