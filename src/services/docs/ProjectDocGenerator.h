#pragma once

#include "services/docs/ProjectDocResult.h"

#include <QString>
#include <optional>

// Writes a project's documentation set into its "Docs" folder: README.md (the index),
// ARCHITECTURE.md, LINKS.md, one page per source file in "Docs/files" and four PDFs in
// "Docs/pdfs". Every page and PDF is replaced whole; nothing in "Docs" is ever deleted.
// No state; callable from any thread (it blocks: run it on the work pool).
namespace ProjectDocGenerator {

// `changedFile`, a path relative to the project, narrows the per-file pages to that one
// file; everything else is rewritten in full. Never fails: the outcome is the result.
ProjectDocResult generateAll(const QString& projectPath, const std::optional<QString>& changedFile = std::nullopt);

} // namespace ProjectDocGenerator
