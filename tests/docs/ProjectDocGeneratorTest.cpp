/*
 * Runs the documentation generator on small project folders under the test home and compares what
 * it leaves in Docs with exact text. The fixture turns a map of paths and bytes into a folder, a
 * test calls generateAll on its root, and the pages are read back from disk, so the returned
 * counts and the written files are both checked. The symbol extractor is also called directly,
 * without a folder.
 */
#include "services/docs/ProjectDocGenerator.h"

#include "platform/Utf8File.h"
#include "services/docs/ProjectDocPages.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "support/ProjectFolder.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <map>

namespace {

class ProjectDocGeneratorTest : public TestHomeFixture {
protected:
    QString project(const QString& name, const std::map<QString, QByteArray>& files)
    {
        return makeProjectFolder(testHome.path(name), files);
    }
    // An unreadable page comes back as a marker text, so the comparison with the expected page
    // fails and shows the reason.
    static QString read(const QString& path) { return Utf8File::read(path).value_or("<missing>"); }

    // ARCHITECTURE.md carries a time stamp that is compared as text, so the clock has to stay
    // under the test's control.
    TestClock::Scope clockScope;
};

QByteArray numberedLines(int count)
{
    QByteArray text;
    for (int line = 1; line <= count; ++line)
        text += "line " + QByteArray::number(line) + "\n";
    return text;
}

TEST_F(ProjectDocGeneratorTest, WritesTheWholeSetForAFixtureTree)
{
    // Five of these files are counted: Makefile, .env.example, README.md, b.swift and main.py.
    // Left out are .env, .gitignore and whatever lies in build, Pods, node_modules, App.xcodeproj
    // or a Docs folder, the nested one included.
    const QString root = project("My-Atlas", {{"Makefile", "all:\n"},
                                              {".env.example", "KEY=\n"},
                                              {".env", "KEY=secret\n"},
                                              {".gitignore", "build\n"},
                                              {"README.md", "# Atlas\n"},
                                              {"Sources/A/b.swift", "struct A {}\nfunc b() {}\nstruct A {}\n    func c() {}\n"
                                                                    "public class D {}\n"},
                                              {"Sources/main.py", numberedLines(100)},
                                              {"build/gen.swift", "struct Gen {}\n"},
                                              {"Pods/p.swift", "\n"},
                                              {"node_modules/m.js", "\n"},
                                              {"Sub/Docs/hidden.swift", "\n"},
                                              {"Docs/keep.txt", "mine\n"},
                                              {"App.xcodeproj/project.pbxproj", "{}\n"}});

    const ProjectDocResult result = ProjectDocGenerator::generateAll(root);

    EXPECT_EQ(result, (ProjectDocResult{"✅ Docs for My-Atlas: 5 MD + 4 PDF", 5, 4}));
    // Folders and files share one alphabetical order in the tree, and .env.example is counted by
    // type but not listed there. The target is the project name without its hyphen, not the name
    // of the .xcodeproj bundle.
    EXPECT_EQ(read(root + "/Docs/ARCHITECTURE.md"),
              "# My-Atlas — Architecture\n\nGenerated: 2027-01-15T08:00:00Z\nPath: `" + root
                  + "`\n\n## Summary\n\n- Source files: 2\n- Total files: 5\n- Xcode targets: MyAtlas\n\n"
                    "## File types\n\n- `.(none)`: 1\n- `.example`: 1\n- `.md`: 1\n- `.py`: 1\n- `.swift`: 1\n\n"
                    "## Directory structure\n\n```\n📁 App.xcodeproj\n📁 Docs\n📄 Makefile\n📄 README.md\n📁 Sources\n"
                    "  📁 A\n    📄 b.swift\n  📄 main.py\n📁 Sub\n  📁 Docs\n```\n\n## Per-file documentation\n\n"
                    "See `Docs/files/` for one markdown page per source file.\n\n## PDF exports\n\n"
                    "- `Docs/pdfs/architecture.pdf`\n- `Docs/pdfs/block-diagram.pdf`\n- `Docs/pdfs/filesystem.pdf`\n"
                    "- `Docs/pdfs/links.pdf`\n");
    // Each slash of a source path becomes two underscores, which keeps the pages of nested sources
    // in one flat folder.
    EXPECT_EQ(read(root + "/Docs/LINKS.md"),
              "# My-Atlas — Cross-links\n\n- [Sources/A/b.swift](files/Sources__A__b.swift.md) → `Sources/A/b.swift`\n"
              "- [Sources/main.py](files/Sources__main.py.md) → `Sources/main.py`");
    // The repeated A is listed once; the indented c and the public class D are not listed. The
    // source's own final newline stays in the excerpt, hence the empty line before the closing
    // fence.
    EXPECT_EQ(read(root + "/Docs/files/Sources__A__b.swift.md"),
              "# Sources/A/b.swift\n\nProject: **My-Atlas**\nTargets: MyAtlas\n\n## Purpose\n\nAuto-generated stub — "
              "edit source and save to refresh this page.\n\n## Symbols\n\n- `A`\n- `b`\n\n## Excerpt\n\n```swift\n"
              "struct A {}\nfunc b() {}\nstruct A {}\n    func c() {}\npublic class D {}\n\n```");
    const QString python = read(root + "/Docs/files/Sources__main.py.md");
    EXPECT_TRUE(python.contains("## Symbols\n\n_No symbols detected._\n"));
    // The excerpt stops after 80 of the 100 lines; chopped(1) drops the newline that the closing
    // fence brings along itself.
    EXPECT_TRUE(python.endsWith("```py\n" + QString::fromUtf8(numberedLines(80)).chopped(1) + "\n```"));
    EXPECT_EQ(read(root + "/Docs/README.md"),
              "# My-Atlas Documentation\n\n- [Architecture](ARCHITECTURE.md)\n- [Cross-links](LINKS.md)\n"
              "- PDFs: 4 in `pdfs/`\n- Per-file: 2 pages in `files/`\n\nOpen PDFs in DUZIVE (internal viewer). "
              "Markdown opens in Canvas.");
    for (const char* pdf : {"architecture", "block-diagram", "filesystem", "links"})
        EXPECT_GT(QFileInfo(root + "/Docs/pdfs/" + pdf + ".pdf").size(), 0) << pdf;
    EXPECT_EQ(QDir(root + "/Docs/files").entryList(QDir::Files).size(), 2);
    EXPECT_EQ(read(root + "/Docs/keep.txt"), "mine\n");
}

TEST_F(ProjectDocGeneratorTest, AChangedFileRewritesOnlyItsOwnPage)
{
    const QString root = project("Notes", {{"Sources/App.swift", "struct App {}\n"},
                                           {"Sources/Model.swift", "struct Model {}\n"},
                                           {"README.md", "# Notes\n"}});
    ProjectDocGenerator::generateAll(root);
    const QString modelPage = root + "/Docs/files/Sources__Model.swift.md";
    // A rewritten Model page would now list Renamed, and a rewritten App page would exist again,
    // so either one would give itself away.
    ASSERT_TRUE(writeTestFile(root + "/Sources/Model.swift", "struct Renamed {}\n"));
    ASSERT_TRUE(QFile::remove(root + "/Docs/files/Sources__App.swift.md"));

    // Not a source file: the three set pages and the PDFs, no file page.
    EXPECT_EQ(ProjectDocGenerator::generateAll(root, QStringLiteral("README.md")),
              (ProjectDocResult{"✅ Docs for Notes: 3 MD + 4 PDF", 3, 4}));
    EXPECT_FALSE(QFileInfo::exists(root + "/Docs/files/Sources__App.swift.md"));

    EXPECT_EQ(ProjectDocGenerator::generateAll(root, QStringLiteral("Sources/App.swift")).filesWritten, 4);
    EXPECT_TRUE(QFileInfo::exists(root + "/Docs/files/Sources__App.swift.md"));
    EXPECT_TRUE(read(modelPage).contains("- `Model`")); // left as it was
}

TEST_F(ProjectDocGeneratorTest, LinksStopAt120WhilePagesCoverEverySource)
{
    std::map<QString, QByteArray> files;
    // Padding to three digits makes name order equal number order; unpadded, f10.c would sort
    // before f2.c.
    for (int i = 0; i < 150; ++i)
        files[QStringLiteral("src/f%1.c").arg(i, 3, 10, QLatin1Char('0'))] = "int x;\n";
    const QString root = project("Many", files);

    EXPECT_EQ(ProjectDocGenerator::generateAll(root).filesWritten, 153);
    EXPECT_EQ(QDir(root + "/Docs/files").entryList(QDir::Files).size(), 150);
    const QStringList links = read(root + "/Docs/LINKS.md").split('\n');
    // A title and an empty line come before the links. Counted from f000, link 120 is f119.
    EXPECT_EQ(links.size(), 2 + 120);
    EXPECT_EQ(links.last(), "- [src/f119.c](files/src__f119.c.md) → `src/f119.c`");
    EXPECT_TRUE(read(root + "/Docs/README.md").contains("- Per-file: 150 pages in `files/`"));
}

TEST_F(ProjectDocGeneratorTest, ResearchNotesEmptyProjectsMissingFoldersAndLinkCycles)
{
    const QString noted = project("Noted", {{".vodozev/project-meta.json",
                                             R"({"description":"","techStack":"","status":"active",)"
                                             R"("researchNotes":"Use SQLite.","lastModified":0})"}});
    ProjectDocGenerator::generateAll(noted);
    EXPECT_TRUE(read(noted + "/Docs/ARCHITECTURE.md").endsWith("- `Docs/pdfs/links.pdf`\n\n## Research notes\n\nUse SQLite.\n"));

    const QString empty = project("Empty", {});
    EXPECT_EQ(ProjectDocGenerator::generateAll(empty).summary, "✅ Docs for Empty: 3 MD + 4 PDF");
    const QString page = read(empty + "/Docs/ARCHITECTURE.md");
    // Docs shows up in a project created empty, so the output folder exists before the tree is
    // listed.
    EXPECT_TRUE(page.contains("- Source files: 0\n- Total files: 0\n- Xcode targets: —\n\n## File types\n\n\n"
                              "## Directory structure\n\n```\n📁 Docs\n```\n"))
        << page.toStdString();
    EXPECT_EQ(read(empty + "/Docs/LINKS.md"), "# Empty — Cross-links\n");

    // Written by the run on the noted project above: a path that exists but is a file, which is
    // refused with zero counts.
    const QString file = noted + "/Docs/README.md";
    EXPECT_EQ(ProjectDocGenerator::generateAll(file), (ProjectDocResult{"Project not found", 0, 0}));
    EXPECT_FALSE(QFileInfo::exists(file + "/Docs"));

    const QString looped = project("Looped", {{"Sources/a.swift", "func a() {}\n"}});
    // The link leads back to the project root. Followed, it would reach a.swift again on each
    // round; the counts below hold it to one file and one page beside the three set pages.
    ASSERT_TRUE(QFile::link(looped, looped + "/Sources/back"));
    EXPECT_EQ(ProjectDocGenerator::generateAll(looped).filesWritten, 4);
    EXPECT_TRUE(read(looped + "/Docs/ARCHITECTURE.md").contains("- Total files: 1\n"));
}

TEST_F(ProjectDocGeneratorTest, SymbolsAreDeclarationsAtTheStartOfALine)
{
    QString many;
    for (int i = 0; i < 50; ++i)
        many += QStringLiteral("func f%1() {}\n").arg(i);
    struct Case {
        const char* ext;
        QString text;
        QStringList symbols;
    };
    // A keyword has to stand in the first column, so indentation or a leading public or async
    // hides a declaration. Python does not take struct, while js takes struct, def and func;
    // function f is missed because func is not a whole word there.
    const Case cases[] = {
        {"swift", "struct A {}\nfunc b() {}\nstruct A {}\n    func c() {}\npublic final class D {}\nactor E {}\nenum F\n"
                  "protocol G",
         {"A", "b", "E", "F", "G"}},
        {"py", "class K:\ndef f():\n  def g():\nasync def h():\nstruct S\n", {"K", "f"}},
        {"js", "class C {}\nfunction f() {}\nstruct S\ndef d\nfunc e\n", {"C", "S", "d", "e"}},
        {"go", many, [] {
             // Fifty functions go in; the first forty, f0 to f39, come out in source order.
             QStringList first;
             for (int i = 0; i < 40; ++i)
                 first << QStringLiteral("f%1").arg(i);
             return first;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        EXPECT_EQ(ProjectDocPages::extractSymbols(c.text, c.ext), c.symbols);
    }
}

} // namespace
