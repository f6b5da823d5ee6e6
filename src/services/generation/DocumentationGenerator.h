#pragma once

#include "models/ProjectMeta.h"

#include <QString>
#include <optional>

// The two small pieces of knowledge a project keeps about itself: the meta file
// (".vodozev/project-meta.json") and the summary page "PROJECT.md" at its top. Nothing
// is reported to the caller: every read, decode or write failure is swallowed, since
// the documents are a convenience and never a reason to stop the work that asked for
// them. No state; callable from any thread (two writers of one project simply
// overwrite each other).
namespace DocumentationGenerator {

using ProjectMeta = ::ProjectMeta;

// The project's meta record; a fresh one (status "active", now) when the file is
// missing, unreadable or does not decode.
ProjectMeta loadMeta(const QString& projectRoot);
// Writes the record with `lastModified` set to now.
void saveMeta(const QString& projectRoot, const ProjectMeta& meta);
// Replaces the research notes; an empty description becomes "Scaffolded <name>". A meta
// file that does not decode is moved aside ("project-meta.json.damaged-<time>") before
// the fresh record is written; when it cannot be moved nothing is written.
void storeResearchNotes(const QString& researchMarkdown, const QString& projectRoot, const QString& projectName);
// Writes PROJECT.md (kind, path, status, smoke test, tech stack, how to build, research
// notes, next steps) and the architecture PDF beside it, and records both in the task
// audit log. `researchMarkdown` given,
// even empty, replaces the meta's notes on the page. Returns the page's path whether or
// not the write succeeded.
QString writeProjectMarkdown(const QString& projectRoot, const QString& name, const QString& kind,
                             const std::optional<QString>& researchMarkdown = std::nullopt);

} // namespace DocumentationGenerator
