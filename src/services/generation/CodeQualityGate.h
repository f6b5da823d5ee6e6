#pragma once

#include "services/tools/ToolResult.h"

#include <QString>
#include <functional>

class CancelToken;

// The quick test that fits a project's kind, followed by a comment audit that asks the
// agent to document the functions it wrote. Blocking (runs the test through the shell
// runner, reads files): worker threads only.
namespace CodeQualityGate {

// "🧪 Project tests — <folder>", the test's output and the comment audit; nothing fails
// towards the caller. `projectType` is free text compared lower-cased.
ToolResult runTests(const QString& projectPath, const QString& projectType, const CancelToken* cancel = nullptr);

// "✅ Comment audit: looks OK (functions have comments)", or the first eight findings under
// "COMMENT AUDIT — improve before marking done:".
QString auditComments(const QString& folder);

// Visits the files under `folder` (depth 0) and four levels of sub-folders, in listing
// order, skipping hidden entries, "node_modules", ".venv" and "build"; `visit` gets each
// file's full path and its name.
void walk(const QString& folder, int depth, const std::function<void(const QString& path, const QString& name)>& visit);

} // namespace CodeQualityGate
