/*
 * Tests the architecture report at three levels: splitting text into pages, the report's wording
 * and order, and the finished PDF as poppler's tools read it back. Most tests lay out a small
 * project folder, then either join the pages from buildReport() to search them as one text or call
 * generate() and check its answer and the file. The failure cases also check that no PDF is left
 * behind.
 */
#include "services/generation/ProjectDocPDF.h"

#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "support/ProjectFolder.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <map>

namespace {

class ProjectDocPDFTest : public TestHomeFixture {
protected:
    QString project(const QString& name, const std::map<QString, QByteArray>& files)
    {
        return makeProjectFolder(testHome.path(name), files);
    }

    // The output of a poppler tool, or "<failed>".
    static QString poppler(const QString& tool, const QStringList& args)
    {
        QProcess process;
        process.start(tool, args);
        // A tool that is missing, hangs or reports an error gives the same marker, so the caller's
        // text checks fail and can print it.
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            return QStringLiteral("<failed>");
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    TestClock::Scope clockScope;
};

QString joinedPages(const QString& root, const QString& docType)
{
    // Joined without a separator, so a phrase cut by a page boundary can still be found.
    return ProjectDocPDF::buildReport(root, docType).pages.join(QString());
}

TEST_F(ProjectDocPDFTest, PagesCutAtUserPerceivedCharacters)
{
    // In UTF-16 this takes 8 units (three pairs and two joiners), so counting units would give
    // 3199 + 8 = 3207 and break the page, while counting characters gives exactly 3200.
    const QString family = QStringLiteral("👨‍👩‍👧"); // five code points, one character
    struct Case {
        const char* name;
        QString text;
        QStringList pages;
    };
    // Empty text still gives one empty page rather than none, and a character that does not fit
    // moves whole to the next page.
    const Case cases[] = {
        {"empty", QString(), {QString()}},
        {"exactly one page", QString(3200, 'a'), {QString(3200, 'a')}},
        {"one more", QString(3201, 'a'), {QString(3200, 'a'), "a"}},
        {"emoji counts one", QString(3199, 'a') + family, {QString(3199, 'a') + family}},
        {"emoji moves on", QString(3200, 'a') + family, {QString(3200, 'a'), family}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProjectDocPDF::paginate(c.text), c.pages);
    }
}

TEST_F(ProjectDocPDFTest, WritesLetterPagesEachUnderItsHeader)
{
    // Enough files for a report of several pages.
    std::map<QString, QByteArray> files{{"main.py", "print('hi')\n"}};
    // These 120 files and main.py make the 121 that the answer must report. Numbers are padded to
    // three digits, as in handler_007.py.
    for (int i = 0; i < 120; ++i)
        files[QStringLiteral("server/handlers/handler_%1.py").arg(i, 3, 10, QLatin1Char('0'))] = "pass\n";
    const QString root = project("Demo", files);

    const QString answer = ProjectDocPDF::generate(root, std::nullopt, "Full").text;

    // With no output path given, the PDF goes into the project folder, named after the folder and
    // the document type; "Full" becomes "full".
    const QString pdf = root + "/Demo-full-architecture.pdf";
    // Taken from the report builder rather than written as a number, so the PDF, the answer and
    // the page headers must all agree with it.
    const int pages = ProjectDocPDF::buildReport(root, "Full").pages.size();
    ASSERT_GE(pages, 2);
    EXPECT_EQ(answer, QStringLiteral("✅ Architecture PDF → %1\nPages: %2 · Files scanned: 121").arg(pdf).arg(pages));
    const QString info = poppler("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages)))) << info.toStdString();
    // US Letter is 8.5 by 11 inches, which at 72 points an inch is 612 by 792.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+612 x 792 pts"))) << info.toStdString();
    // pdftotext ends each page with a form feed, so page n is found at index n - 1; the "-" sends
    // the text to standard output.
    const QStringList texts = poppler("pdftotext", {"-layout", pdf, "-"}).split(QLatin1Char('\f'));
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        // Stops the test before the index below could run past the end, for example when the tool
        // failed and left a single entry.
        ASSERT_GE(texts.size(), page);
        EXPECT_TRUE(texts[page - 1].trimmed().startsWith(
            QStringLiteral("DUZIVE Studio Architecture PDF — page %1/%2").arg(page).arg(pages)))
            << texts[page - 1].left(200).toStdString();
    }
    EXPECT_TRUE(texts[0].contains("Project: Demo"));
}

TEST_F(ProjectDocPDFTest, ReportListsFilesByCategoryAndTheMainFilesInOrder)
{
    const QString root = project("Shop", {{"main.py", "import app\n"},
                                          {"README.md", "# Shop\n"},
                                          {"Sources/App/MyApp.swift", "struct MyApp {}\n"},
                                          {"server/index.js", "//\n"},
                                          {"prod.env", "A=1\n"},
                                          {".env", "SECRET=1\n"},
                                          {".env.example", "SECRET=\n"},
                                          {"deploy.sh", "echo\n"},
                                          {".venv/lib/x.py", "\n"},
                                          {"venv/lib/y.py", "\n"},
                                          {"Docs/pdfs/old.pdf", "%PDF\n"}});
    const QString report = joinedPages(root, "full");

    EXPECT_TRUE(report.contains("Document type: FULL\n"));
    // Eleven files are laid out; leaving out .env and one file in each virtual environment gives
    // 8.
    EXPECT_TRUE(report.contains("Total files: 8\n")) << report.toStdString(); // .env and both venvs left out; Docs kept
    EXPECT_TRUE(report.contains("Server-side: 2 files\nWebsite: 1 files\nCode: 1 files\nShell/deploy: 1 files\n"
                                "Config: 1 files\n"));
    // The type is the last suffix, so .env.example counts as .example.
    EXPECT_TRUE(report.contains("  .example: 1\n"));
    EXPECT_TRUE(report.contains("SERVER SIDE\n-----------\n"));
    EXPECT_TRUE(report.contains("WEBSITE / FRONTEND\n------------------\nserver/index.js"));
    EXPECT_TRUE(report.contains("CONFIGURATION\n-------------\nprod.env"));
    // ".venv" is shown and opened in the tree, though never walked; "venv" is neither.
    EXPECT_TRUE(report.contains("📁 .venv\n  📁 lib\n    📄 x.py"));
    EXPECT_FALSE(report.contains("📁 venv"));
    EXPECT_TRUE(report.contains("📄 .env\n"));
    const qsizetype mainPy = report.indexOf("FILE: main.py\n-------------\nimport app");
    const qsizetype readme = report.indexOf("FILE: README.md\n");
    const qsizetype swift = report.indexOf("FILE: Sources/App/MyApp.swift\n");
    // indexOf() gives -1 for text that is absent. Requiring the first position to be 0 or more and
    // each later one to be greater proves that all three are present as well as in order.
    EXPECT_GE(mainPy, 0);
    EXPECT_GT(readme, mainPy);
    EXPECT_GT(swift, readme);
    EXPECT_TRUE(report.endsWith("ARCHITECTURE NOTES (full)\n-------------------------------\n• Client: SwiftUI app, web browser, "
                                "Arduino, or CLI as detected above\n• Server: FastAPI/Python, Node, or embedded as listed in "
                                "SERVER SIDE\n• Data flow: client → API → database/files (inspect server routes in code "
                                "excerpts)\n• Deploy: check shell scripts and README for production steps\n• Generated by "
                                "DUZIVE Studio generate_project_pdf tool"));

    // The type changes only its two labels.
    QString tree = joinedPages(root, "tree");
    // Once the two labels are swapped back, full equality shows that nothing else depends on the
    // type.
    tree.replace("Document type: TREE", "Document type: FULL").replace("NOTES (tree)", "NOTES (full)");
    EXPECT_EQ(tree, report);
}

TEST_F(ProjectDocPDFTest, EmptyFoldersLongTitlesAndLinkCycles)
{
    const QString empty = project("Empty", {});
    const QStringList pages = ProjectDocPDF::buildReport(empty, "full").pages;
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains("Total files: 0\n"));
    // The notes follow the empty tree directly, so the category sections are left out when they
    // have no files.
    EXPECT_TRUE(pages[0].contains("File types:\n\n---\n\nDIRECTORY TREE\n--------------\n\n\n---\n\nARCHITECTURE NOTES"));
    EXPECT_TRUE(ProjectDocPDF::generate(empty, std::nullopt, "full").text.endsWith("Pages: 1 · Files scanned: 0"));

    const QString longPath = "Sources/" + QString(70, 'x') + "/main.swift";
    const QString deep = project("Deep", {{longPath, "let a = 1\n"}});
    // A link back up the tree is walked once.
    ASSERT_TRUE(QFile::link(deep + "/Sources", deep + "/Sources/" + QString(70, 'x') + "/loop"));
    const QString report = joinedPages(deep, "full");
    EXPECT_TRUE(report.contains("FILE: " + longPath + "\n" + QString(60, '-') + "\nlet a = 1"));
    EXPECT_TRUE(report.contains("Total files: 1\n"));
}

TEST_F(ProjectDocPDFTest, FailuresWriteNothing)
{
    // "blocker" is a plain file, so no folder of that name can be made to hold the PDF and the
    // write has to fail.
    const QString root = project("Solid", {{"main.py", "\n"}, {"blocker", "a file where a folder should be"}});
    const ToolResult blocked = ProjectDocPDF::generate(root, root + "/blocker/out.pdf", "full");
    const QString answer = blocked.text;
    EXPECT_TRUE(answer.startsWith("Error writing PDF: ")) << answer.toStdString();
    // The failure must show in the result's flag as well as in its wording.
    EXPECT_FALSE(blocked.ok);
    EXPECT_FALSE(QFileInfo::exists(root + "/blocker/out.pdf"));

    const QString missing = testHome.path("Nowhere");
    // The message names the path in its normalised form, so the expectation puts it through the
    // same function.
    EXPECT_EQ(ProjectDocPDF::generate(missing, std::nullopt, "full").text,
              "Error: project folder not found — " + WorkspaceBoundaryGuard::normalizeWorkspacePath(missing));
    // A path that exists but is a file is refused in the same way as a missing folder.
    EXPECT_TRUE(ProjectDocPDF::generate(root + "/main.py", std::nullopt, "full").text.startsWith("Error: project folder not found"));
}

} // namespace
