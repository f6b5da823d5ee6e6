/*
 * Builds small project trees on disk, indexes them and compares the counts, lists and signals
 * found, then checks the Markdown made from such a summary. RepoFileIndex::build both returns the
 * summary and stores it as JSON inside the project, so a second walk meets the file left by the
 * first. The rendering test fills a Summary by hand instead and needs no files, which lets it go
 * past each display limit.
 */
#include "files/ProjectFolderFixture.h"

#include "platform/DateCodec.h"
#include "services/codetools/RepoFileIndex.h"

#include <QJsonDocument>
#include <QTimeZone>

using RepoFileIndex::Summary;

class RepoFileIndexTest : public ProjectFolderFixture {};

TEST_F(RepoFileIndexTest, WalkCountsAndSignals)
{
    put(at(".env"), "SECRET=1");
    put(at(".github/workflows/ci.yml"), "on: push");
    put(at(".git/HEAD"), "ref: refs/heads/main");
    put(at("node_modules/pkg/index.js"), "x");
    put(at("app/main.py"), "print()");
    put(at("App.SWIFT"), "import UIKit");
    put(at("Makefile"), "all:");
    put(at("project.yml"), "name: Demo");
    makeDir(at("A.xcodeproj"));
    makeDir(at("B.xcodeproj"));

    // The root is passed with a trailing slash, and the summary is expected to hold it without
    // one.
    const Summary summary = RepoFileIndex::build(project + "/");
    EXPECT_EQ(summary.root, project);
    // The four are App.SWIFT, Makefile, app/main.py and project.yml. The file .env is left out
    // along with the content of hidden folders and node_modules.
    EXPECT_EQ(summary.totalFiles, 4);
    EXPECT_EQ(summary.totalDirs, 4); // node_modules counts, its files do not; hidden folders do not
    // Extensions are counted in lower case, so App.SWIFT adds to "swift", and Makefile goes under
    // "(no ext)".
    EXPECT_EQ(summary.extensionCounts, (QMap<QString, int>{{"swift", 1}, {"py", 1}, {"(no ext)", 1}, {"yml", 1}}));
    // Hidden entries are treated one by one here: .github is listed while .git and .env are not.
    // Upper-case names come before lower-case ones.
    EXPECT_EQ(summary.topLevel, (QStringList{".github", "A.xcodeproj", "App.SWIFT", "B.xcodeproj", "Makefile", "app",
                                             "node_modules", "project.yml"}));
    EXPECT_EQ(summary.keyPaths, (QStringList{"App.SWIFT", "app/main.py", "project.yml"}));
    EXPECT_EQ(summary.sampleFiles, (QStringList{"App.SWIFT", "Makefile", "app/main.py", "project.yml"}));
    // The two .xcodeproj folders give a single "Xcode project" signal, and an app folder without a
    // server folder is enough for the monorepo one.
    EXPECT_EQ(summary.projectSignals,
              (QStringList{"XcodeGen (project.yml)", "Swift (1 files)", "Python (1 files)", "Git repo", "Xcode project",
                           "monorepo layout (app/server)"}));

    // The summary lands in the project; the next walk does not count it.
    const QJsonObject stored = QJsonDocument::fromJson(readFile(at(".vodozev/repo-index.json"))).object();
    // QJsonObject returns its keys sorted, so the expected names are in alphabetical order, not in
    // that of the fields.
    EXPECT_EQ(QStringList(stored.keys()),
              (QStringList{"extensionCounts", "indexedAt", "keyPaths", "projectSignals", "root", "sampleFiles",
                           "topLevel", "totalDirs", "totalFiles"}));
    EXPECT_NEAR(stored.value("indexedAt").toDouble(), DateCodec::toReferenceSeconds(summary.indexedAt), 0.01);
    auto decoded = Summary::fromJson(stored);
    ASSERT_TRUE(decoded);
    // The time went through a number of seconds and may have lost a little precision, so it was
    // compared with a tolerance above. Copying the original back lets the next line demand
    // equality for all the rest.
    decoded->indexedAt = summary.indexedAt;
    EXPECT_EQ(*decoded, summary);
    EXPECT_EQ(RepoFileIndex::build(project).totalFiles, 4);
}

TEST_F(RepoFileIndexTest, KeyPathsAreTheFirstMetThenSorted)
{
    // The root's own files are met before those of its folders.
    for (int i = 0; i < 60; ++i) {
        // Padding to two digits (7 becomes "07") makes the sorted order of the names the same as
        // their numeric order.
        put(at(QStringLiteral("z%1.py").arg(i, 2, 10, QLatin1Char('0'))), "x");
        put(at(QStringLiteral("a/a%1.py").arg(i, 2, 10, QLatin1Char('0'))), "x");
    }
    const Summary summary = RepoFileIndex::build(project);
    // The limit of 80 applies before the sort: the 60 root files are met first and leave room for
    // only 20 from folder a. Sorting then moves those 20 to positions 0 to 19 and the root files
    // to 20 to 79. The sample list is not cut at 80 and holds all 120.
    ASSERT_EQ(summary.keyPaths.size(), 80);
    EXPECT_EQ(summary.keyPaths.first(), "a/a00.py");
    EXPECT_EQ(summary.keyPaths[19], "a/a19.py");
    EXPECT_EQ(summary.keyPaths[20], "z00.py");
    EXPECT_EQ(summary.keyPaths.last(), "z59.py");
    EXPECT_EQ(summary.sampleFiles.size(), 120);
    EXPECT_EQ(summary.totalFiles, 120);
}

TEST_F(RepoFileIndexTest, MissingRoot)
{
    const QString missing = at("nowhere");
    const Summary summary = RepoFileIndex::build(missing);
    EXPECT_EQ(summary.projectSignals, QStringList{"missing root"});
    // Indexing a missing folder must not create it, which storing the summary there would do.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(RepoFileIndex::formatMarkdown(summary, 80),
              "## Repo index\nRoot: `" + missing + "`\nIndexed: " + DateCodec::toIso8601(summary.indexedAt)
                  + "\nFiles: 0 · Dirs: 0\n\n**Project signals:** missing root\n");
}

TEST(RepoFileIndexMarkdown, Rendering)
{
    Summary summary;
    summary.root = "/p";
    // The 600 milliseconds are there to be dropped: the text is expected to read 03:02:01Z.
    summary.indexedAt = QDateTime(QDate(2026, 5, 4), QTime(3, 2, 1, 600), QTimeZone::utc());
    summary.totalFiles = 300;
    summary.totalDirs = 7;
    // Thirty names against a display limit of 24, so the line ends at t23 with no note about the
    // rest.
    for (int i = 0; i < 30; ++i)
        summary.topLevel.append(QStringLiteral("t%1").arg(i, 2, 10, QLatin1Char('0')));
    for (int i = 0; i < 20; ++i)
        summary.extensionCounts.insert(QStringLiteral("e%1").arg(i, 2, 10, QLatin1Char('0')), 100 - i);
    summary.extensionCounts.insert("(no ext)", 200);
    for (int i = 0; i < 80; ++i)
        summary.keyPaths.append(QStringLiteral("k%1.py").arg(i, 2, 10, QLatin1Char('0')));
    summary.projectSignals = {"Git repo", "Python (80 files)"};

    const QString text = RepoFileIndex::formatMarkdown(summary, 50);
    const QStringList lines = text.split('\n');
    EXPECT_EQ(lines.mid(0, 8), (QStringList{"## Repo index", "Root: `/p`", "Indexed: 2026-05-04T03:02:01Z",
                                            "Files: 300 · Dirs: 7", "", "**Project signals:** Git repo · Python (80 files)",
                                            "", "**Top level:** t00, t01, t02, t03, t04, t05, t06, t07, t08, t09, t10, "
                                                "t11, t12, t13, t14, t15, t16, t17, t18, t19, t20, t21, t22, t23"}));
    // The positions below count from this heading, and indexOf gives -1 if it is absent, so the
    // test has to stop before using it.
    const qsizetype byExtension = lines.indexOf("**By extension:**");
    ASSERT_GT(byExtension, 0);
    EXPECT_EQ(lines[byExtension + 1], "  • .(no ext): 200");
    EXPECT_EQ(lines[byExtension + 2], "  • .e00: 100");
    // Sixteen of the 21 extensions are shown: "(no ext)" with the largest count, then e00 to e14,
    // whose count is 100 - 14 = 86.
    EXPECT_EQ(lines[byExtension + 16], "  • .e14: 86");
    EXPECT_EQ(lines[byExtension + 17], "");
    EXPECT_EQ(lines[byExtension + 18], "**Key source files (80):**");
    EXPECT_EQ(lines[byExtension + 19], "  • k00.py");
    EXPECT_EQ(lines[byExtension + 68], "  • k49.py");
    // The heading gives the full 80, while the list stops at the requested 50 and reports the
    // other 30.
    EXPECT_EQ(lines[byExtension + 69], "  … +30 more");
    EXPECT_TRUE(text.endsWith("more\n"));

    // A limit of zero and a negative one behave alike: no path is listed and all 80 are counted as
    // more.
    for (int maxSample : {0, -5}) {
        const QString none = RepoFileIndex::formatMarkdown(summary, maxSample);
        EXPECT_TRUE(none.endsWith("**Key source files (80):**\n  … +80 more\n")) << maxSample;
    }
    EXPECT_TRUE(RepoFileIndex::formatMarkdown(summary, 500).endsWith("  • k79.py\n"));
}
