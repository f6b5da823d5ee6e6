/*
 * Gathers a project's documents into one text of headed sections in a fixed order: architecture
 * page, research notes, file pages, names of Swift sources. Each document is cut to its own limit
 * as it is added, and the joined text is cut to the caller's limit at the end. A small limit
 * therefore costs the last sections first. The list of sources has no limit of its own.
 */
#include "services/projects/DocsToCodeApplicator.h"

#include "models/ProjectMeta.h"
#include "platform/BoundedFile.h"
#include "platform/Text.h"
#include "platform/Utf8File.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QStringList>
#include <algorithm>
#include <optional>

namespace {

// Each section is cut to a few thousand characters; reading more than this of a page
// could only be thrown away (a character is at most a few bytes in practice, and a
// page this large is not documentation).
constexpr qint64 kDocsBundleMaxBytes = 1024 * 1024;
// Together these limits allow 5000 + 4000 + 8 × 1500 = 21000 characters of document text, before
// headings and the list of sources.
constexpr qsizetype kDocsBundleArchitectureChars = 5000;
constexpr qsizetype kDocsBundleNotesChars = 4000;
constexpr qsizetype kDocsBundlePageChars = 1500;
constexpr qsizetype kDocsBundlePages = 8;

// An empty file counts as absent, so no heading is added without a text below it.
std::optional<QString> docsBundleText(const QString& path)
{
    auto text = Utf8File::read(path, kDocsBundleMaxBytes);
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

// A missing file, invalid JSON, a root that is not an object and a record that ProjectMeta does
// not accept all end as the empty text, and the caller then leaves the section out.
QString docsBundleResearchNotes(const QString& root)
{
    const auto bytes = BoundedFile::read(QDir(root).filePath(ProjectMeta::relativePath()), kDocsBundleMaxBytes);
    if (!bytes)
        return QString();
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return QString();
    const auto meta = ProjectMeta::fromJson(document.object());
    return meta ? meta->researchNotes : QString();
}

} // namespace

namespace DocsToCodeApplicator {

QString contextBundle(const QString& projectRoot, int maxChars)
{
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot);
    const QDir dir(root);
    QStringList sections;

    if (const auto architecture = docsBundleText(dir.filePath(QStringLiteral("Docs/ARCHITECTURE.md"))))
        sections.append(QStringLiteral("## Docs/ARCHITECTURE.md\n")
                        + Text::prefix(*architecture, kDocsBundleArchitectureChars));

    const QString notes = docsBundleResearchNotes(root);
    if (!notes.isEmpty())
        sections.append(QStringLiteral("## Research notes (.vodozev/project-meta.json)\n")
                        + Text::prefix(notes, kDocsBundleNotesChars));

    const QDir pagesDir(dir.filePath(QStringLiteral("Docs/files")));
    QStringList pages = pagesDir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                           QDir::NoSort);
    // Keeps pages written for Swift files: "Main.swift.md" stays, "README.md" goes. The match is
    // case-sensitive.
    pages.erase(std::remove_if(pages.begin(), pages.end(),
                               [](const QString& name) { return !name.endsWith(QLatin1String(".swift.md")); }),
                pages.end());
    // The listing is unsorted, so without this step the file system's order would decide which
    // pages make the cut.
    std::sort(pages.begin(), pages.end());
    // The limit counts names, not pages added: an unreadable or empty page among the first eight
    // uses up its place and the ninth does not move up.
    for (qsizetype i = 0; i < std::min(pages.size(), kDocsBundlePages); ++i) {
        if (const auto page = docsBundleText(pagesDir.filePath(pages[i])))
            sections.append(QStringLiteral("## Docs/files/") + pages[i] + QLatin1Char('\n')
                            + Text::prefix(*page, kDocsBundlePageChars));
    }

    const QString sourcesPath = dir.filePath(QStringLiteral("Sources"));
    QStringList swiftFiles;
    // Without the FollowSymlinks flag the iterator does not enter linked folders, so a link loop
    // cannot keep the walk going.
    QDirIterator walk(sourcesPath, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    const QDir sourcesDir(sourcesPath);
    while (walk.hasNext()) {
        // Paths are taken relative to the sources folder and prefixed again, so the prompt shows
        // "Sources/App/Main.swift" and not the absolute location.
        const QString relative = sourcesDir.relativeFilePath(walk.next());
        if (relative.endsWith(QLatin1String(".swift")))
            swiftFiles.append(QStringLiteral("Sources/") + relative);
    }
    if (!swiftFiles.isEmpty())
        sections.append(QStringLiteral("## Existing Swift files\n") + swiftFiles.join(QLatin1Char('\n')));

    const QString joined = sections.join(QStringLiteral("\n\n"));
    if (Text::length(joined) > maxChars)
        return Text::prefix(joined, maxChars) + QStringLiteral("\n…(truncated)");
    // This fixed text is returned whole; it is not measured against maxChars.
    if (joined.isEmpty())
        return QStringLiteral("(no Docs/ notes — implement from task prompt)");
    return joined;
}

} // namespace DocsToCodeApplicator
