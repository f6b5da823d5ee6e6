/*
 * Checks the text that `contextBundle` assembles from a project's notes, documentation pages and
 * Swift file list. Each test writes a small project to disk, asks for the bundle with a limit, and
 * compares the text. Two kinds of cut are covered: those made to single sections and the one
 * applied to the whole text.
 */
#include "services/projects/DocsToCodeApplicator.h"

#include "support/TestHome.h"

#include <QDir>
#include <map>

namespace {

class DocsToCodeApplicatorTest : public ::testing::Test {
protected:
    // Every call uses the same "App" folder, so a second call in one test adds to the first one's
    // files and overwrites those of the same name.
    QString project(const std::map<QString, QByteArray>& files)
    {
        const QString folder = home.path("App");
        QDir().mkpath(folder);
        for (const auto& [relative, bytes] : files)
            EXPECT_TRUE(writeTestFile(folder + "/" + relative, bytes));
        return folder;
    }

    TestHome home;
};

} // namespace

// The filled description, tech stack and status must not count as notes, and a README under
// Sources is no Swift file, so nothing is left to list.
TEST_F(DocsToCodeApplicatorTest, NothingKnownGivesTheFixedText)
{
    // Empty notes in an otherwise filled meta file add nothing either.
    const QString root = project({{".vodozev/project-meta.json",
                                   R"({"description":"x","techStack":"y","status":"active","researchNotes":"",)"
                                   R"("lastModified":1})"},
                                  {"Sources/README.md", "no swift here"}});
    EXPECT_EQ(DocsToCodeApplicator::contextBundle(root, 12000), "(no Docs/ notes — implement from task prompt)");
}

TEST_F(DocsToCodeApplicatorTest, SectionsInOrderWithTheirCuts)
{
    std::map<QString, QByteArray> files{
        {"Docs/ARCHITECTURE.md", QByteArray(6000, 'a')},
        {".vodozev/project-meta.json", R"({"description":"","techStack":"","status":"active",)"
                                       R"("researchNotes":"Use WKWebView.","lastModified":1})"},
        {"Docs/files/README.md", "not a page"},
        {"Docs/files/Empty.swift.md", ""},
        {"Sources/App.swift", "x"},
        {"Sources/Views/Main.swift", "x"},
        {"Sources/Notes.md", "x"},
    };
    // Twelve pages (plus an empty one that is skipped without freeing a place).
    for (int i = 0; i < 12; ++i)
        files[QString("Docs/files/P%1.swift.md").arg(i, 2, 10, QChar('0'))] = "page " + QByteArray::number(i);
    // The limit is far above the total, so whatever is missing was dropped by the limits of the
    // single sections.
    const QString bundle = DocsToCodeApplicator::contextBundle(project(files), 100000);

    QStringList expected{"## Docs/ARCHITECTURE.md\n" + QString(5000, 'a'),
                         "## Research notes (.vodozev/project-meta.json)\nUse WKWebView."};
    // Eight pages are taken in name order. "Empty.swift.md" sorts before "P00" and uses up one
    // place without giving any text, which leaves P00 to P06; the README is not counted.
    for (int i = 0; i < 7; ++i)
        expected.append(QString("## Docs/files/P%1.swift.md\npage %2").arg(i, 2, 10, QChar('0')).arg(i));
    const QString head = expected.join("\n\n") + "\n\n## Existing Swift files\n";
    ASSERT_TRUE(bundle.startsWith(head)) << bundle.left(400).toStdString();
    // Sorted first, so the test does not depend on the order in which the files are listed.
    QStringList swift = bundle.mid(head.size()).split('\n');
    swift.sort();
    EXPECT_EQ(swift, (QStringList{"Sources/App.swift", "Sources/Views/Main.swift"}));
}

TEST_F(DocsToCodeApplicatorTest, CutsToTheLimitInCharacters)
{
    const QString header = "## Docs/ARCHITECTURE.md\n";
    // Emoji are one character and two UTF-16 units each.
    const QString fits = header + QString("😀").repeated(100 - header.size());
    // The header has 24 characters, so 76 emoji fill the limit of 100 exactly, though the text is
    // 176 UTF-16 units long. Counting units would cut it.
    EXPECT_EQ(DocsToCodeApplicator::contextBundle(project({{"Docs/ARCHITECTURE.md", fits.mid(header.size()).toUtf8()}}),
                                                  100),
              fits);
    // One more character makes 101. The text is cut back to 100 and the marker is added on top, so
    // the result is longer than the limit.
    const QString root = project({{"Docs/ARCHITECTURE.md", (fits.mid(header.size()) + "b").toUtf8()}});
    EXPECT_EQ(DocsToCodeApplicator::contextBundle(root, 100), fits + "\n…(truncated)");
}
