#pragma once

#include "services/tools/ToolResult.h"

#include <QString>

class CancelToken;

namespace ToolExecutor {

// A recursive fixed-string search through the shell runner: file, line number and line
// of at most `max` matches, binary files skipped, errors suppressed; "(no output)" when
// nothing matches. Streams like any run.
ToolResult searchFiles(const QString& query, const QString& root, qint64 max, const CancelToken* cancel = nullptr);

// The paths under `root` whose names match the shell pattern, at most 80, nothing under
// a ".git" folder; "(no output)" when none match.
ToolResult globFiles(const QString& pattern, const QString& root, const CancelToken* cancel = nullptr);

} // namespace ToolExecutor
