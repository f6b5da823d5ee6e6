/*
 * Calls tools by name with JSON arguments and checks the text they return and, for some, the files
 * they leave behind. SetUp prepares the surroundings: servers answering 404, a dialog that says
 * yes, the declared tools and a script named gh on PATH. The run() helper then turns a line of
 * JSON into an argument map and hands it to ToolExecutor. Files written under the project folder
 * are shared by all the calls of one test, so the order of the calls matters there.
 */
#include "ai/OllamaServers.h"
#include "tools/EnvironmentScope.h"

#include "services/files/PathOpener.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/tools/ToolDispatcher.h"
#include "services/tools/ToolRegistry.h"
#include "support/DeclaredTools.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include "support/FakeOpeners.h"

namespace {

// The handlers registered as the application registers them, reached through the
// dispatcher. The Ollama servers answer nothing, so searches by meaning fall back to
// their text search; a gh on PATH echoes its arguments and fails.
class CodeToolHandlersTest : public OllamaServersFixture {
protected:
    // The inherited set-up goes first because the steps after it configure members that come from
    // the base fixture, such as the servers and the test home.
    void SetUp() override
    {
        OllamaServersFixture::SetUp();
        for (FakeHttpServer* server : {&lan, &local})
            server->setHandler([](const FakeHttpServer::RecordedRequest&) {
                FakeHttpServer::Reply notFound;
                notFound.status = 404;
                return notFound;
            });
        // Done before each test and again in TearDown, so that layout state held outside the
        // fixture does not carry over from one test to another.
        DuziveInstallLayout::resetForTesting();
        dialogs->setDefaultQuestionAnswer(true);
        declareAllTools(QStringLiteral("127.0.0.2"));

        // Only the path is put together here; the tests create the content by writing files
        // beneath it.
        project = testHome.home() + QStringLiteral("/DUZIVE/Projects/Demo");
        const QString bin = testHome.path(QStringLiteral("bin"));
        ASSERT_TRUE(writeTestFile(bin + "/gh", "#!/bin/sh\necho \"gh $*\"\nexit 1\n"));
        // The script is started by its name as a command, so the owner's execute bit has to be
        // set; a freshly written file would not normally have it.
        ASSERT_TRUE(QFile::setPermissions(bin + "/gh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The scope can be built only now that the bin folder is known, hence the optional. It
        // lives as long as the fixture object, which covers the whole test.
        path.emplace("PATH", EnvironmentScope::pathWith(bin));
    }
    void TearDown() override { DuziveInstallLayout::resetForTesting(); }

    QString at(const QString& relative) const { return project + u'/' + relative; }

    // With withRoot false the tool gets no project folder at all, so a folder can reach it only
    // through the arguments. Text that is not a JSON object becomes an empty argument map rather
    // than an error, so a typing mistake in a test looks like a call without arguments.
    QString run(const QString& name, const QString& json, bool withRoot = true)
    {
        QString text = json;
        // The replacement works on the raw text before it is parsed: "@/src" becomes the project
        // path followed by /src. Every "@" is replaced, so no argument can hold a literal one.
        text.replace(QStringLiteral("@"), project);
        const auto args = QJsonDocument::fromJson(text.toUtf8()).object().toVariantMap();
        return ToolExecutor::run(name, args, withRoot ? std::optional<QString>(project) : std::nullopt);
    }

    QString project;
    ScriptedDialogs::Scope dialogs;
    std::optional<EnvironmentScope> path;
};

TEST_F(CodeToolHandlersTest, ArgumentChains)
{
    // Fifty matches are more than the largest count a row expects, which is 40, so the counts show
    // the limits at work. The final newline matters to the read_file row: splitting gives 51
    // pieces, of which 2 are shown and 49 reported as more.
    QByteArray lines;
    for (int i = 0; i < 50; ++i)
        lines += "needle " + QByteArray::number(i) + "\n";
    ASSERT_TRUE(writeTestFile(at("src/hay.txt"), lines));
    ASSERT_TRUE(writeTestFile(at("src/a.txt"), "a"));
    ASSERT_TRUE(writeTestFile(at("src/main.py"), "print(1)\n"));
    const QString keywordHeader = "## Keyword search (grep fallback — Ollama embeddings unavailable)\nQuery matches: ";

    // The rows run in order on one folder and depend on each other: copy_path makes c.txt,
    // move_path turns it into d.txt and rename_file turns that into e.txt. The list_directory row
    // must stay ahead of the copies, since it expects src to be the only entry.
    const struct {
        const char* name;
        const char* args; // "@" is the project folder
        bool withRoot;
        QString expectedStart;
        int expectedLines; // non-empty lines of the result; 0: not counted
    } cases[] = {
        {"list_directory", R"({})", true, "📁 src", 1},
        // Without a mode, or with any mode but exactly "keyword", the search is by meaning.
        {"search_files", R"({"query": "needle"})", true, keywordHeader + "20\n", 0},
        {"search_files", R"({"query": "needle", "mode": "Keyword"})", true, keywordHeader + "20\n", 0},
        {"search_files", R"({"query": "needle", "mode": "keyword"})", true, at("src/hay.txt") + ":1:needle 0\n", 40},
        {"search_files", R"({"query": "needle", "mode": "keyword", "max_results": "3"})", true, "", 3},
        {"search_files", R"({"query": "needle", "mode": "keyword", "path": "@/src"})", false, at("src/hay.txt"), 40},
        {"codebase_search", R"({"query": "needle", "max_results": 5})", true, keywordHeader + "5\n", 0},
        {"glob_files", R"({"pattern": "a.*"})", true, at("src/a.txt"), 1},
        {"read_file", R"({"path": "@/src/hay.txt", "max_lines": "2"})", true, "needle 0\nneedle 1\n…[49 more lines]…", 3},
        // "from", else "source"; "to", else "destination"; "new_name", else "name".
        {"copy_file", R"({"from": "", "source": "@/src/a.txt", "to": "@/b.txt"})", true, "✅ Copied → " + at("b.txt"), 1},
        {"copy_path", R"({"source": "@/src/a.txt", "destination": "@/c.txt"})", true, "✅ Copied → " + at("c.txt"), 1},
        {"move_path", R"({"source": "@/c.txt", "to": "@/d.txt"})", true, "✅ Moved → " + at("d.txt"), 1},
        {"rename_file", R"({"path": "@/d.txt", "new_name": "", "name": "e.txt"})", true, "✅ Moved → " + at("e.txt"), 1},
        {"open_item", R"({"path": "@/src/x"})", true, "Error: refusing to open unsafe path — " + at("src/x"), 1},
        // A present but empty "pull_request" stops the chain; "pr" is read when it is absent.
        {"review_pull_request", R"({"pull_request": "", "pr": "12"})", true, "Error: could not resolve PR ''", 0},
        {"bugbot_review", R"({"pr": "12", "number": "13"})", true, "# Pull request review", 0},
        {"reindex_codebase", R"({"path": "@/src"})", false, "Indexed ", 1},
        {"index_repo", R"({"max_files": 1})", true, "#", 0},
    };
    for (const auto& c : cases) {
        const QString result = run(c.name, c.args, c.withRoot);
        // All rows fail at the same source line, so the trace is what tells them apart.
        SCOPED_TRACE(std::string(c.name) + " " + c.args + "\n" + result.left(600).toStdString());
        EXPECT_TRUE(result.startsWith(c.expectedStart));
        if (c.expectedLines > 0) {
            // Empty pieces are skipped so that a trailing newline or a blank line does not add to
            // the count.
            EXPECT_EQ(result.split('\n', Qt::SkipEmptyParts).size(), c.expectedLines);
        }
    }
    // A path that is not there opens nothing and says nothing.
    EXPECT_EQ(run("open_path", R"({"path": "@/missing.txt"})"), "");
    // Checks the end of the copy, move and rename chain on disk, which the success messages alone
    // would not prove.
    EXPECT_TRUE(QFileInfo::exists(at("e.txt")));
    EXPECT_FALSE(QFileInfo::exists(at("d.txt")));

    // The review of "pr" 12 asked gh about 12, in the project folder.
    EXPECT_TRUE(run("review_pull_request", R"({"pr": "12"})").contains("gh pr diff -- 12"));
}

TEST_F(CodeToolHandlersTest, OpenRefusesBrokenPictures)
{
    // The limit lies between this file and big.PNG below: 8,000 bytes are refused and 8,001
    // accepted. Both hold nothing but the letter x, so the check does not depend on real picture
    // data.
    ASSERT_TRUE(writeTestFile(at("tiny.png"), QByteArray(8000, 'x')));
    ASSERT_TRUE(writeTestFile(at("Framework.framework/Versions/A/thing"), "x"));
    EXPECT_EQ(run("open_item", R"({"path": "@/tiny.png"})"), "Error: image file is empty or corrupt — " + at("tiny.png"));
    EXPECT_TRUE(run("open_item", R"({"path": "@/Framework.framework/Versions/A/thing"})")
                    .startsWith("Error: refusing to open unsafe path — "));
    EXPECT_TRUE(PathOpener::imageFileLooksValid(QString()) == false);
    // The upper-case extension also shows that the letter case of the suffix does not get a
    // picture rejected.
    ASSERT_TRUE(writeTestFile(at("big.PNG"), QByteArray(8001, 'x')));
    EXPECT_TRUE(PathOpener::imageFileLooksValid(at("big.PNG")));
}

} // namespace

namespace {

TEST_F(CodeToolHandlersTest, OpenXcodeOpensAPathOrAProjectFoundByNameInXcode)
{
    FakeOpeners openers(testHome.path(QStringLiteral("openers")));
    openers.addDesktopEntry(QStringLiteral("xcode"), QStringLiteral("Xcode"));
    // An empty folder is enough, as the project is found by its name and not by its content.
    ASSERT_TRUE(QDir().mkpath(at("Demo.xcodeproj")));

    // The path names the folder that holds the project, and the project inside it is what gets
    // opened. The next call finds the same project by name, with "demo" matching "Demo" in spite
    // of the case.
    EXPECT_EQ(run("open_xcode", R"({"path": "@"})"), "✅ Opened " + at("Demo.xcodeproj") + " with Xcode");
    EXPECT_EQ(run("open_xcode", R"({"query": "demo"})"), "✅ Opened " + at("Demo.xcodeproj") + " with Xcode");
    EXPECT_EQ(openers.calls(2).size(), 2);

    EXPECT_EQ(run("open_xcode", R"({"query": "zebra"})"),
              "Error: no Xcode project found for 'zebra'.\nTry: create apple app ToneGenerator\n"
              "Or: open_item with path to .xcodeproj, .app, .dmg, folder, etc.");
    // Without arguments and without a project folder the same message comes back, with nothing
    // between the quotes.
    EXPECT_EQ(run("open_xcode", "{}", false),
              "Error: no Xcode project found for ''.\nTry: create apple app ToneGenerator\n"
              "Or: open_item with path to .xcodeproj, .app, .dmg, folder, etc.");
}

} // namespace
