#pragma once

#include <QString>

// What is already known about a project (its architecture page, the research notes
// of its meta file, the per-file documentation pages, the Swift sources already
// written) as one block for the prompt of an implementation attempt, so that the model
// implements from the project's own documents and not from the task text alone.
// Stateless; never fails: whatever cannot be read is left out.
namespace DocsToCodeApplicator {

// At most `maxChars` characters plus a "…(truncated)" line when cut; the fixed
// "(no Docs/ notes — implement from task prompt)" when nothing was found.
QString contextBundle(const QString& projectRoot, int maxChars);

} // namespace DocsToCodeApplicator
