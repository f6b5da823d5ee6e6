// The text of the architecture report: the project's files by category and its main files.
#include "services/generation/ProjectDocPDF.h"

#include "platform/Clock.h"
#include "platform/DateCodec.h"
#include "platform/PathText.h"
#include "services/generation/ProjectFileScan.h"

#include <QMap>
#include <QSet>
#include <QTextBoundaryFinder>

namespace ProjectDocPDF {

namespace {

// A main file's excerpt is its first 40 lines; more than this is never needed for them.
constexpr qint64 kMainFileMaxBytes = 1024 * 1024;

// What one walk of the project found, as paths relative to its root in the order the walk met
// them. The five category lists may overlap and may miss a file, so their sizes need not add up to
// that of `files`.
struct Inventory {
    QStringList files;
    // Keyed by lower-case extension, with an empty key for names without a dot; being a QMap, it
    // gives the header's "File types" lines in sorted order.
    QMap<QString, QStringList> byExt;
    QStringList server;
    QStringList web;
    QStringList code;
    QStringList shell;
    QStringList config;
};

// Unlike the documentation set's walk, this one keeps "Docs" (its own PDFs are part of the
// report) and leaves out only an entry named ".xcodeproj" besides the build folders.
const QSet<QString>& pdfSkipDirs()
{
    static const QSet<QString> names{".git",         ".build", "node_modules", "build",     "DerivedData",
                                     "venv",         "__pycache__", "Pods",   ".xcodeproj", "xcuserdata"};
    return names;
}

// The tests are independent, not a chain: "server/static/app.js" goes into both `server` and
// `web`, while "README.md" at the root goes into no category and shows up just in `files` and
// `byExt`. `ext` must already be lower case, as ProjectFileScan::extension returns it, since the
// sets hold lower-case entries.
void categorize(const QString& relative, const QString& ext, Inventory& inv)
{
    static const QSet<QString> server{"py", "go", "rs", "java", "rb"};
    static const QSet<QString> web{"html", "css", "js", "jsx", "tsx", "vue", "php"};
    static const QSet<QString> code{"swift", "c", "cpp", "h", "hpp", "m", "mm", "ino", "cs"};
    static const QSet<QString> shell{"sh", "bash", "zsh"};
    static const QSet<QString> config{"yml", "yaml", "json", "toml", "ini", "env", "plist"};
    const QString lower = relative.toLower();
    if (server.contains(ext) || lower.contains(QLatin1String("server/")))
        inv.server.append(relative);
    if (web.contains(ext))
        inv.web.append(relative);
    if (code.contains(ext))
        inv.code.append(relative);
    if (shell.contains(ext) || lower.endsWith(QLatin1String("deploy.sh")))
        inv.shell.append(relative);
    if (config.contains(ext))
        inv.config.append(relative);
}

Inventory walk(const QString& root)
{
    Inventory inv;
    // The set matches whole names, so a bundle such as "Moon.xcodeproj" needs the suffix test to
    // stay out of the counts.
    const auto skips = [](const QString& name) {
        return pdfSkipDirs().contains(name) || name.endsWith(QLatin1String(".xcodeproj"));
    };
    ProjectFileScan::walk(root, skips, [&inv](const QString& relative, const QString& name) {
        inv.files.append(relative);
        const QString ext = ProjectFileScan::extension(name);
        inv.byExt[ext].append(relative);
        categorize(relative, ext, inv);
    });
    return inv;
}

// Picks the files worth an excerpt, most telling first, because the caller keeps just the front of
// the list. The fixed names come in their own order, then server paths, then code paths that
// contain "main" or "App.", such as "Sources/MoonApp.swift". Both tests respect case.
QStringList findMainFiles(const Inventory& inv)
{
    static const QStringList mainNames{"main.py",   "app.py",     "main.swift",           "index.html",
                                       "server/app/main.py", "README.md", "deploy.sh"};
    // Whole relative paths are compared, so "main.py" matches at the project root and not
    // "tools/main.py".
    const QSet<QString> files(inv.files.cbegin(), inv.files.cend());
    QStringList found;
    // A path can qualify more than once, for example "server/main.cpp", which is in both the
    // server and the code list; this set keeps it from being excerpted twice.
    QSet<QString> taken;
    for (const QString& name : mainNames) {
        if (files.contains(name) && !taken.contains(name)) {
            found.append(name);
            taken.insert(name);
        }
    }
    for (const QStringList* list : {&inv.server, &inv.code}) {
        for (const QString& path : *list) {
            if ((path.contains(QLatin1String("main")) || path.contains(QLatin1String("App."))) && !taken.contains(path)) {
                found.append(path);
                taken.insert(path);
            }
        }
    }
    return found;
}

// Counts graphemes, not UTF-16 units, so an emoji stored as two units adds one. The finder returns
// -1 past the end, which ends the loop; an empty text gives 0.
qsizetype perceivedLength(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString titled(const QString& title, const QString& body)
{
    // The underline follows the title's length up to 60: "DIRECTORY TREE" gets 14 dashes, and a
    // "FILE: " title with a very long path gets 60.
    const qsizetype rule = std::min<qsizetype>(perceivedLength(title), 60);
    return title + QLatin1Char('\n') + QString(rule, QLatin1Char('-')) + QLatin1Char('\n') + body;
}

QString headerSection(const QString& name, const QString& root, const QString& docType, const Inventory& inv)
{
    const auto count = [](const QStringList& list) { return QString::number(list.size()); };
    QStringList lines{
        QStringLiteral("VODOZEV STUDIO — PROJECT ARCHITECTURE"),
        QString(38, QLatin1Char('=')),
        QStringLiteral("Project: ") + name,
        QStringLiteral("Path: ") + root,
        QStringLiteral("Document type: ") + docType.toUpper(),
        QStringLiteral("Generated: ") + DateCodec::toIso8601(Clock::shared().now()),
        QString(),
        QStringLiteral("SUMMARY"),
        QString(7, QLatin1Char('-')),
        QStringLiteral("Total files: ") + count(inv.files),
        QStringLiteral("Server-side: ") + count(inv.server) + QStringLiteral(" files"),
        QStringLiteral("Website: ") + count(inv.web) + QStringLiteral(" files"),
        QStringLiteral("Code: ") + count(inv.code) + QStringLiteral(" files"),
        QStringLiteral("Shell/deploy: ") + count(inv.shell) + QStringLiteral(" files"),
        QStringLiteral("Config: ") + count(inv.config) + QStringLiteral(" files"),
        QString(),
        QStringLiteral("File types:"),
    };
    // Files without an extension would print an empty label, so they are listed as "(none)".
    for (auto it = inv.byExt.cbegin(); it != inv.byExt.cend(); ++it)
        lines.append(QStringLiteral("  .") + (it.key().isEmpty() ? QStringLiteral("(none)") : it.key())
                     + QStringLiteral(": ") + QString::number(it.value().size()));
    return lines.join(QLatin1Char('\n'));
}

// Fixed text apart from the document type; nothing from the inventory enters it, so the bullets
// are the same for every project.
QString notesSection(const QString& docType)
{
    return QStringLiteral("ARCHITECTURE NOTES (") + docType + QStringLiteral(")\n") + QString(31, QLatin1Char('-'))
        + QStringLiteral("\n• Client: SwiftUI app, web browser, Arduino, or CLI as detected above"
                         "\n• Server: FastAPI/Python, Node, or embedded as listed in SERVER SIDE"
                         "\n• Data flow: client → API → database/files (inspect server routes in code excerpts)"
                         "\n• Deploy: check shell scripts and README for production steps"
                         "\n• Generated by DUZIVE Studio generate_project_pdf tool");
}

} // namespace

// Puts the sections in reading order and paginates them at the end as one text. `projectRoot`
// should arrive normalised, as generate() passes it, because its last component becomes the
// project's name and file paths are joined to it.
Report buildReport(const QString& projectRoot, const QString& docType)
{
    const Inventory inv = walk(projectRoot);
    const QString name = PathText::lastComponent(projectRoot);

    QStringList sections{headerSection(name, projectRoot, docType, inv)};
    // Skipped entries vanish from the tree, while an ".xcodeproj" bundle keeps its own line and is
    // just not opened. Hidden files are not skipped here, so ".gitignore" appears in the tree
    // although the walk leaves it out of the totals.
    const ProjectFileScan::TreeRules treeRules{
        [](const QString& entry) { return pdfSkipDirs().contains(entry); },
        [](const QString& folder) { return !folder.endsWith(QLatin1String(".xcodeproj")); },
    };
    sections.append(titled(QStringLiteral("DIRECTORY TREE"), ProjectFileScan::tree(projectRoot, 0, 4, treeRules)));
    // An empty list yields no section at all. A limit of 80 shortens the listing but not the count
    // in the summary, and -1 makes mid() return the whole list.
    const auto listed = [&sections](const char* title, const QStringList& paths, qsizetype limit) {
        if (!paths.isEmpty())
            sections.append(titled(QLatin1String(title), paths.mid(0, limit).join(QLatin1Char('\n'))));
    };
    listed("SERVER SIDE", inv.server, 80);
    listed("WEBSITE / FRONTEND", inv.web, 80);
    listed("APPLICATION CODE", inv.code, 80);
    listed("SHELL / DEPLOY / LINUX", inv.shell, -1);
    listed("CONFIGURATION", inv.config, -1);
    // The six are chosen before any is read: one that cannot be read as UTF-8 is dropped and no
    // seventh candidate takes its place.
    for (const QString& path : findMainFiles(inv).mid(0, 6)) {
        const std::optional<QString> text = ProjectFileScan::readHead(PathText::join(projectRoot, path), kMainFileMaxBytes);
        if (text)
            sections.append(titled(QStringLiteral("FILE: ") + path, ProjectFileScan::firstLines(*text, 40)));
    }
    sections.append(notesSection(docType));
    // Joining before cutting means a page can end in the middle of a section; the count covers the
    // walked files, not the excerpted ones.
    return Report{paginate(sections.join(QStringLiteral("\n\n---\n\n"))), inv.files.size()};
}

} // namespace ProjectDocPDF
