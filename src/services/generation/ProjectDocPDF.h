#pragma once

#include "services/tools/ToolResult.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <tl/expected.hpp>

// A plain-text architecture report of a project (file counts per category, the folder
// tree, the files by category, excerpts of the main files, fixed notes) drawn as a PDF:
// pages of 3,200 characters in the system's fixed font at 8.5 points on US Letter, each
// under a running header with its page number. No state; callable from any thread (the
// documentation runs call it on the work pool).
namespace ProjectDocPDF {

inline constexpr int kCharsPerPage = 3200;

// Writes the report of `projectPath` to `savePath`, or, without one, to
// "<project>-<doctype in lower case>-architecture.pdf" in the project folder. The answer
// begins with "✅" when the file was written; otherwise it is an "Error…" text and an
// older file at the path is left as it was. The document type only labels the report.
ToolResult generate(const QString& projectPath, const std::optional<QString>& savePath, const QString& docType);

// Where generate() writes for these arguments (both paths normalised).
QString outputPath(const QString& projectPath, const std::optional<QString>& savePath, const QString& docType);

// The report of a project folder, cut into pages (without the running header), and the
// number of files it walked.
struct Report {
    QStringList pages;
    qsizetype filesScanned = 0;
};
Report buildReport(const QString& projectRoot, const QString& docType);

// Cuts a text into pieces of `charsPerPage` user-perceived characters; the last holds the
// rest; an empty text is one empty page.
QStringList paginate(const QString& text, int charsPerPage = kCharsPerPage);

// Draws the pages, each under its header, and replaces the file at `outputPath` whole.
// Done, else why not.
tl::expected<void, QString> writePDF(const QStringList& pages, const QString& outputPath);

} // namespace ProjectDocPDF
