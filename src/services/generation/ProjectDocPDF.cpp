/*
 * Runs the making of the PDF from folder check to answer text. Paths are normalised first, then
 * the report is built, and the pages go to the writer. Failures come back as a ToolResult whose
 * text names the folder or the writer's reason.
 */
#include "services/generation/ProjectDocPDF.h"

#include "platform/PathText.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QFileInfo>

namespace ProjectDocPDF {

QString outputPath(const QString& projectPath, const std::optional<QString>& savePath, const QString& docType)
{
    if (savePath)
        return WorkspaceBoundaryGuard::normalizeWorkspacePath(*savePath);
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectPath);
    // "/work/Moon" with the type "Full" gives "/work/Moon/Moon-full-architecture.pdf".
    return PathText::join(root, PathText::lastComponent(root) + QLatin1Char('-') + docType.toLower()
                                    + QStringLiteral("-architecture.pdf"));
}

ToolResult generate(const QString& projectPath, const std::optional<QString>& savePath, const QString& docType)
{
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectPath);
    if (!QFileInfo(root).isDir())
        return ToolResult::failure(QStringLiteral("Error: project folder not found — ") + root);
    const QString output = outputPath(root, savePath, docType);
    // The folder is walked before the PDF is written, so a first run does not count its own
    // output.
    const Report report = buildReport(root, docType);
    if (const tl::expected<void, QString> written = writePDF(report.pages, output); !written)
        return ToolResult::failure(QStringLiteral("Error writing PDF: ") + written.error());
    return ToolResult::success(QStringLiteral("✅ Architecture PDF → ") + output + QStringLiteral("\nPages: ")
        + QString::number(report.pages.size()) + QStringLiteral(" · Files scanned: ")
        + QString::number(report.filesScanned));
}

} // namespace ProjectDocPDF
