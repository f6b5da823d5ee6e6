/*
 * Builds the whole "Docs" folder of a project in one pass: it walks the project once, has
 * ProjectDocPages compose each text from that inventory, and writes the results. Pages and PDFs
 * are counted as they succeed, and a failed write lowers the count without ending the run. The
 * index comes last because it states the number of PDFs.
 */
#include "services/docs/ProjectDocGenerator.h"

#include "platform/PathText.h"
#include "platform/Utf8File.h"
#include "services/xcode/XcodeProjectNavigator.h"
#include "services/docs/ProjectDocPages.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/generation/DocumentationGenerator.h"
#include "services/generation/ProjectDocPDF.h"

#include <QDir>
#include <QFileInfo>

namespace ProjectDocGenerator {

namespace {

// Makes a folder of the documentation only while the project is still there: a project
// deleted during a run must not come back as a folder holding nothing but its docs.
bool makeDocsFolder(const QString& root, const QString& folder)
{
    // The order matters: mkpath creates missing parents too, so it would bring back a deleted root
    // if it ran without the test.
    return QFileInfo(root).isDir() && QDir().mkpath(folder);
}

// The root is tested again for each page, since the project may vanish between two writes. The
// result is added to the page count as 0 or 1.
bool writeUTF8(const QString& root, const QString& text, const QString& path)
{
    if (!makeDocsFolder(root, PathText::parent(path)))
        return false;
    return !Utf8File::writeAtomically(path, text).has_value();
}

} // namespace

// With ten source files a full run that succeeds counts 13 pages: ten file pages, ARCHITECTURE,
// LINKS and README. Narrowed to one of those files it counts 4.
ProjectDocResult generateAll(const QString& projectPath, const std::optional<QString>& changedFile)
{
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectPath);
    if (!QFileInfo(root).isDir())
        return ProjectDocResult{QStringLiteral("Project not found"), 0, 0};
    const QString name = PathText::lastComponent(root);
    const QString docs = PathText::join(root, QStringLiteral("Docs"));
    makeDocsFolder(root, PathText::join(docs, QStringLiteral("files")));
    // The PDFs do not pass through writeUTF8, which makes the folder for the Markdown pages, so
    // theirs has to be made here.
    makeDocsFolder(root, PathText::join(docs, QStringLiteral("pdfs")));

    const ProjectDocPages::Inventory inv = ProjectDocPages::walk(root);
    const QStringList targets = XcodeProjectNavigator::targetNames(root);
    const QString notes = DocumentationGenerator::loadMeta(root).researchNotes;

    int pages = 0;
    pages += writeUTF8(root, ProjectDocPages::architecturePage(name, root, inv, targets, notes),
                       PathText::join(docs, QStringLiteral("ARCHITECTURE.md")));
    pages += writeUTF8(root, ProjectDocPages::linksPage(name, inv), PathText::join(docs, QStringLiteral("LINKS.md")));
    for (const QString& relative : inv.sources) {
        // The match is exact, so a changed file that is not among the inventory's sources gets no
        // page, while the other pages are still rewritten.
        if (changedFile && *changedFile != relative)
            continue;
        pages += writeUTF8(root, ProjectDocPages::filePage(relative, root, name, targets),
                           PathText::join(docs, QStringLiteral("files/") + ProjectDocPages::flatName(relative)
                                                    + QStringLiteral(".md")));
    }

    // Pairs of file name and document type: the first gives "Docs/pdfs/architecture.pdf" of type
    // "full". The architecture page lists these file names as fixed text, so change both together.
    static const std::pair<const char*, const char*> kPdfs[] = {
        {"architecture", "full"}, {"block-diagram", "blocks"}, {"filesystem", "tree"}, {"links", "links"}};
    int pdfs = 0;
    for (const auto& [file, docType] : kPdfs) {
        const QString output = PathText::join(docs, QStringLiteral("pdfs/") + QLatin1String(file) + QStringLiteral(".pdf"));
        pdfs += ProjectDocPDF::generate(root, output, QLatin1String(docType)).ok;
    }

    pages += writeUTF8(root, ProjectDocPages::indexPage(name, inv, pdfs), PathText::join(docs, QStringLiteral("README.md")));
    return ProjectDocResult{QStringLiteral("✅ Docs for ") + name + QStringLiteral(": ") + QString::number(pages)
                                + QStringLiteral(" MD + ") + QString::number(pdfs) + QStringLiteral(" PDF"),
                            pages, pdfs};
}

} // namespace ProjectDocGenerator
