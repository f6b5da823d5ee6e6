#pragma once

#include <QString>
#include <optional>

class CancelToken;

// The program's own source tree carries a script, "build_code_docs.py", that writes
// per-file code documentation; when that tree is opened or one of its code files saved,
// the script runs and "Docs/CODE_DOCS.md" points at what it wrote.
namespace ProjectCodeDocs {

// True for the own source tree when the change (relative to it; none for a whole run)
// may touch the code: no file, "project.yml", anything under "Sources/" (or the
// template's), or a Swift, Python, YAML or Markdown file.
bool shouldRun(const QString& projectRoot, const std::optional<QString>& changedFile);

// Writes the pointer page, runs "python3 build_code_docs.py" in the tree, writes the page
// again and answers the line for the log ("✅ … refreshed", "❌ … failed" with the end of
// the output, or "⚠️ … skipped" when the tree has no script). Blocks: work pool only.
QString run(const QString& projectRoot, const QString& trigger, const CancelToken* cancel);

// "Docs/CODE_DOCS.md" of the own source tree; nothing for any other folder.
void writePointer(const QString& projectRoot);

} // namespace ProjectCodeDocs
