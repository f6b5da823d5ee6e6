/*
 * Composes the Markdown text of a project's documentation and leaves the writing to the caller.
 * walk gathers the sorted inventory from which the architecture, links and index pages take their
 * lists and counts. The architecture page also reads the directory tree from disk, and a file page
 * reads its own source file. The only lasting state is constant tables and patterns, set up at
 * first use.
 */
#include "services/docs/ProjectDocPages.h"

#include "platform/Clock.h"
#include "platform/DateCodec.h"
#include "platform/PathText.h"
#include "services/generation/ProjectFileScan.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace ProjectDocPages {

namespace {

// A source page shows 80 lines and 40 symbols; a file larger than this is read only this
// far, which keeps a generated or vendored giant from stalling the run.
constexpr qint64 kSourceFileMaxBytes = 2 * 1024 * 1024;

// Names are compared whole and with their case: "build" is skipped, "Build" and "build-tools" are
// not.
const QSet<QString>& skipDirs()
{
    static const QSet<QString> names{".git", "node_modules", "build",      "DerivedData", ".build",
                                     "venv", "__pycache__",  "Pods",       "xcuserdata",  ".venv"};
    return names;
}

// Decides which files get a page of their own. Files with other extensions still appear in the
// total and in the file type counts.
const QSet<QString>& sourceExtensions()
{
    static const QSet<QString> extensions{"swift", "py",  "c",   "cpp", "h",   "hpp",  "m",    "mm",
                                          "js",    "ts",  "tsx", "jsx", "html", "css", "sh",   "yaml",
                                          "yml",   "json", "ino", "cs",  "go",  "rs"};
    return extensions;
}

QString targetsText(const QStringList& targets)
{
    return targets.isEmpty() ? QStringLiteral("—") : targets.join(QStringLiteral(", "));
}

} // namespace

// A file such as "logo.png" goes into files and extCounts but not into sources, so the counts in
// extCounts add up to the size of files.
Inventory walk(const QString& root)
{
    Inventory inv;
    // "Docs" is skipped so that pages from an earlier run are not documented in turn.
    const auto skips = [](const QString& name) {
        return skipDirs().contains(name) || name.endsWith(QLatin1String(".xcodeproj")) || name == QLatin1String("Docs");
    };
    ProjectFileScan::walk(root, skips, [&inv](const QString& relative, const QString& name) {
        inv.files.append(relative);
        const QString ext = ProjectFileScan::extension(name);
        // A missing key starts at zero, so the first file of a type makes its entry 1.
        ++inv.extCounts[ext];
        if (sourceExtensions().contains(ext))
            inv.sources.append(relative);
    });
    // Sorting keeps the lists in the same order from run to run, and linksPage relies on it when
    // it takes the first part of sources.
    std::sort(inv.sources.begin(), inv.sources.end());
    std::sort(inv.files.begin(), inv.files.end());
    return inv;
}

// Works on a copy, because replace changes the string it is called on. The generator names the
// page files with this function and linksPage builds its links with it, so a change here moves
// both.
QString flatName(const QString& relative)
{
    return QString(relative).replace(QLatin1Char('/'), QStringLiteral("__"));
}

// Carries the time of the run, so its text changes with a later run even when the project has not.
QString architecturePage(const QString& name, const QString& root, const Inventory& inv, const QStringList& targets,
                         const QString& researchNotes)
{
    QStringList lines{
        QStringLiteral("# ") + name + QStringLiteral(" — Architecture"),
        QString(),
        QStringLiteral("Generated: ") + DateCodec::toIso8601(Clock::shared().now()),
        QStringLiteral("Path: `") + root + QLatin1Char('`'),
        QString(),
        QStringLiteral("## Summary"),
        QString(),
        QStringLiteral("- Source files: ") + QString::number(inv.sources.size()),
        QStringLiteral("- Total files: ") + QString::number(inv.files.size()),
        QStringLiteral("- Xcode targets: ") + targetsText(targets),
        QString(),
        QStringLiteral("## File types"),
        QString(),
    };
    // The map runs in key order, so files without an extension come first, as "- `.(none)`: 3",
    // before an entry such as "- `.swift`: 12".
    for (auto it = inv.extCounts.cbegin(); it != inv.extCounts.cend(); ++it)
        lines.append(QStringLiteral("- `.") + (it.key().isEmpty() ? QStringLiteral("(none)") : it.key())
                     + QStringLiteral("`: ") + QString::number(it.value()));
    // The first rule matches build folders and any name that begins with a dot. The second answers
    // false for "Docs" and Xcode bundles, which the first one lets through.
    const ProjectFileScan::TreeRules preview{
        [](const QString& entry) { return skipDirs().contains(entry) || entry.startsWith(QLatin1Char('.')); },
        [](const QString& folder) {
            return folder != QLatin1String("Docs") && !folder.endsWith(QLatin1String(".xcodeproj"));
        },
    };
    lines << QString() << QStringLiteral("## Directory structure") << QString() << QStringLiteral("```")
          << ProjectFileScan::tree(root, 0, 3, preview) << QStringLiteral("```") << QString()
          << QStringLiteral("## Per-file documentation") << QString()
          << QStringLiteral("See `Docs/files/` for one markdown page per source file.") << QString()
          << QStringLiteral("## PDF exports") << QString() << QStringLiteral("- `Docs/pdfs/architecture.pdf`")
          << QStringLiteral("- `Docs/pdfs/block-diagram.pdf`") << QStringLiteral("- `Docs/pdfs/filesystem.pdf`")
          << QStringLiteral("- `Docs/pdfs/links.pdf`") << QString();
    // The section is left out, heading included, when there are no notes.
    if (!researchNotes.isEmpty())
        lines << QStringLiteral("## Research notes") << QString() << researchNotes << QString();
    return lines.join(QLatin1Char('\n'));
}

QString linksPage(const QString& name, const Inventory& inv)
{
    QStringList lines{QStringLiteral("# ") + name + QStringLiteral(" — Cross-links"), QString()};
    // With 300 sources the first 120 in sorted order are linked; a shorter list is taken whole.
    // Links are relative to "Docs", where the page lies: "Sources/App/Main.swift" leads to
    // "files/Sources__App__Main.swift.md".
    for (const QString& relative : inv.sources.mid(0, 120))
        lines.append(QStringLiteral("- [") + relative + QStringLiteral("](files/") + flatName(relative)
                     + QStringLiteral(".md) → `") + relative + QLatin1Char('`'));
    return lines.join(QLatin1Char('\n'));
}

QString filePage(const QString& relative, const QString& root, const QString& projectName, const QStringList& targets)
{
    // A file that cannot be read counts as empty text, so its page is still made, with no symbols
    // and an empty excerpt.
    const QString text = ProjectFileScan::readHead(PathText::join(root, relative), kSourceFileMaxBytes).value_or(QString());
    const QString ext = ProjectFileScan::extension(PathText::lastComponent(relative));
    QStringList lines{
        QStringLiteral("# ") + relative,
        QString(),
        QStringLiteral("Project: **") + projectName + QStringLiteral("**"),
        QStringLiteral("Targets: ") + targetsText(targets),
        QString(),
        QStringLiteral("## Purpose"),
        QString(),
        QStringLiteral("Auto-generated stub — edit source and save to refresh this page."),
        QString(),
        QStringLiteral("## Symbols"),
        QString(),
    };
    const QStringList symbols = extractSymbols(text, ext);
    for (const QString& symbol : symbols)
        lines.append(QStringLiteral("- `") + symbol + QLatin1Char('`'));
    if (symbols.isEmpty())
        lines.append(QStringLiteral("_No symbols detected._"));
    // The extension follows the opening fence directly, as in "```swift", and marks the language
    // for a viewer.
    lines << QString() << QStringLiteral("## Excerpt") << QString() << QStringLiteral("```") + ext
          << ProjectFileScan::firstLines(text, 80) << QStringLiteral("```");
    return lines.join(QLatin1Char('\n'));
}

// The per-file number is the count of source files in the project, not of pages written in this
// run, so it stays right when a run is narrowed to one file.
QString indexPage(const QString& name, const Inventory& inv, int pdfCount)
{
    return QStringList{
        QStringLiteral("# ") + name + QStringLiteral(" Documentation"),
        QString(),
        QStringLiteral("- [Architecture](ARCHITECTURE.md)"),
        QStringLiteral("- [Cross-links](LINKS.md)"),
        QStringLiteral("- PDFs: ") + QString::number(pdfCount) + QStringLiteral(" in `pdfs/`"),
        QStringLiteral("- Per-file: ") + QString::number(inv.sources.size()) + QStringLiteral(" pages in `files/`"),
        QString(),
        QStringLiteral("Open PDFs in DUZIVE (internal viewer). Markdown opens in Canvas."),
    }.join(QLatin1Char('\n'));
}

// The extension picks the pattern, and the names are returned in the order they stand in the text.
// Indented declarations are not found, nor are those with a word before the keyword, such as
// "public class Foo".
QStringList extractSymbols(const QString& text, const QString& ext)
{
    // Anchored at a line start with one keyword: each match is tried at line starts only,
    // so a scan stays linear in the text.
    static const QRegularExpression swift(QStringLiteral(R"((?m)^(?:struct|class|enum|protocol|func|actor)\s+(\w+))"));
    static const QRegularExpression python(QStringLiteral(R"((?m)^(?:class|def)\s+(\w+))"));
    // Serves each remaining source type. In Go, "func main" gives "main", but a method with a
    // receiver gives nothing, because a parenthesis follows the keyword.
    static const QRegularExpression other(QStringLiteral(R"((?m)^(?:class|struct|func|def)\s+(\w+))"));
    const QRegularExpression& pattern = ext == QLatin1String("swift") ? swift
        : ext == QLatin1String("py")                                  ? python
                                                                      : other;
    QStringList names;
    QSet<QString> seen;
    if (!pattern.isValid())
        return names;
    // Matches are produced as the iterator advances, so the scan ends once 40 names are held.
    // Repeated names do not use up that limit, since only new ones enter the list.
    for (auto it = pattern.globalMatch(text); it.hasNext() && names.size() < 40;) {
        const QString name = it.next().captured(1);
        if (!name.isEmpty() && !seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    }
    return names;
}

} // namespace ProjectDocPages
