#pragma once

#include "services/tools/ToolResult.h"

#include <QString>
#include <functional>
#include <optional>

namespace ToolExecutor {

// Where an edit's old text lies in a file that holds it only approximately: the
// half-open range [start, end) in QString indices, a score from 0 to 1 and the way it
// was found. The matcher belongs to the gates, which run commands through this layer
// and so sit above it: it is installed at start-up. Without one, only exact text is
// found.
struct TolerantMatch {
    qsizetype start = 0;
    qsizetype end = 0;
    double score = 0;
    QString mode;
};
using TolerantMatcher = std::function<std::optional<TolerantMatch>(const QString& text, const QString& needle)>;
void setTolerantMatcher(TolerantMatcher matcher);

// Replaces `oldText` in the file's UTF-8 text with `newText` and writes it back
// atomically. Found letter for letter: every occurrence is replaced, "Edited PATH".
// Otherwise the closest block the tolerant matcher finds is replaced once,
// "Edited PATH (fuzzy MODE, score 0.NN)". An empty `oldText` is never searched for:
// like a text not found, it answers "Error: old_string not found in PATH (exact + fuzzy
// patch failed)" and writes nothing. A written file is noted to the local-change
// observer and reported as changed. The old text is read from a descriptor opened below
// the writable root without following a link (AgentFilePlace; a last link into the same
// project folder is followed, as writeFile() does) and must pass the agent's read rule;
// the new text goes back to that same file, never through a link that appeared since.
ToolResult editFile(const QString& path, const QString& oldText, const QString& newText);

} // namespace ToolExecutor
