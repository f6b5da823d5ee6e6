#include "services/engine/live/ToolCallWording.h"
#include "support/DeclaredTools.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// The home folder the labels are relative to is a private one; the tools declare their
// own wording.
class ToolCallWordingTest : public ::testing::Test {
protected:
    ToolCallWordingTest() { declareAllTools(); }

    TestHome home;
};

struct PresentationCase {
    const char* tool;
    QJsonObject args;
    const char* icon;
    const char* line;
    const char* summary;
    const char* argsSummary;
};

TEST_F(ToolCallWordingTest, EachToolReadsByItsTables)
{
    const QString longUrl = QStringLiteral("https://example.com/") + QStringLiteral("a").repeated(60);
    const PresentationCase cases[] = {
        {"deploy_web_fix", {}, "wrench", "Deploy Web Fix", "deploy_web_fix", ""},
        {"read_file", {}, "doc.text", "Reading file", "read_file", ""},
        {"read_file", {{"path", "/srv/app/Main.swift"}}, "doc.text", "Reading Main.swift", "/srv/app/Main.swift",
         "/srv/app/Main.swift"},
        {"read_file", {{"path", 42}}, "doc.text", "Reading file", "read_file", ""},
        {"list_directory", {}, "wrench", "Listed file", "list_directory", ""},
        {"create_directory", {{"path", "/srv/new"}}, "folder.badge.plus", "Created new", "/srv/new", "/srv/new"},
        {"search_files", {{"query", "TODO"}}, "wrench", "Grepped \"TODO\" in file", "search_files", "query: TODO"},
        {"search_files", {}, "wrench", "Grepped \"…\" in file", "search_files", ""},
        {"glob_files", {{"pattern", "*.swift"}, {"path", "/srv/app"}}, "wrench", "Searched *.swift in app",
         "glob_files", "pattern: *.swift"},
        {"run_terminal", {{"command", "scp a b:c"}}, "terminal", "Ran scp", "scp a b:c", "cmd: scp a b:c"},
        {"run_terminal", {{"command", "ls -la"}}, "terminal", "Ran terminal", "ls -la", "cmd: ls -la"},
        {"ssh_run", {{"command", "uptime"}}, "terminal", "Ran SSH", "uptime", "cmd: uptime"},
        {"open_item", {{"query", "notes"}}, "arrow.up.forward.app", "Opened file", "find notes", ""},
        {"open_path", {}, "arrow.up.forward.app", "Open Path", "open", ""},
        {"launch_mac_app", {}, "play.circle.fill", "Launched file", "built app", ""},
        {"browser_click", {{"text", "OK"}, {"selector", "#ok"}}, "globe", "Clicked OK", "click OK", ""},
        {"browser_click", {{"selector", "#ok"}}, "globe", "Clicked #ok", "#ok", ""},
        {"browser_click", {}, "globe", "Clicked element", "click", ""},
        {"browser_fill", {}, "globe", "Filled form field", "fill input", ""},
        {"scaffold_project", {}, "wrench", "Scaffold Project", "scaffold_project", ""},
        {"generate_video", {}, "film", "Generate Video", "generate_video", ""},
    };
    for (const PresentationCase& c : cases) {
        const QString tool = QString::fromUtf8(c.tool);
        SCOPED_TRACE(c.tool);
        EXPECT_EQ(ToolCallWording::activityIcon(tool), QString::fromUtf8(c.icon));
        EXPECT_EQ(ToolCallWording::derozuStyleLine(tool, c.args), QString::fromUtf8(c.line));
        EXPECT_EQ(ToolCallWording::humanSummary(tool, c.args), QString::fromUtf8(c.summary));
        EXPECT_EQ(ToolCallWording::toolArgsSummary(tool, c.args), QString::fromUtf8(c.argsSummary));
    }

    // Long texts are cut in whole characters; the summary keeps the whole URL.
    const QJsonObject navigate{{"url", longUrl}};
    EXPECT_EQ(ToolCallWording::derozuStyleLine(QStringLiteral("browser_navigate"), navigate),
              QStringLiteral("Navigated ") + longUrl.left(48));
    EXPECT_EQ(ToolCallWording::humanSummary(QStringLiteral("browser_navigate"), navigate), longUrl);
    const QString command = QStringLiteral("😀").repeated(130);
    EXPECT_EQ(ToolCallWording::humanSummary(QStringLiteral("run_terminal"), {{"command", command}}),
              QStringLiteral("😀").repeated(60));
    EXPECT_EQ(ToolCallWording::toolArgsSummary(QStringLiteral("run_terminal"), {{"command", command}}),
              QStringLiteral("cmd: ") + QStringLiteral("😀").repeated(120));
}

TEST_F(ToolCallWordingTest, PathLabelIsRelativeToHomeByPlainPrefix)
{
    const QString homeDir = QDir::homePath();
    EXPECT_EQ(ToolCallWording::tracePathLabel(std::nullopt), QStringLiteral("file"));
    EXPECT_EQ(ToolCallWording::tracePathLabel(QString()), QStringLiteral("file"));
    EXPECT_EQ(ToolCallWording::tracePathLabel(homeDir), QFileInfo(homeDir).fileName());
    EXPECT_EQ(ToolCallWording::tracePathLabel(homeDir + QStringLiteral("/Projects/App/Main.swift")),
              QStringLiteral("Projects/App/Main.swift"));
    EXPECT_EQ(ToolCallWording::tracePathLabel(QStringLiteral("/srv/elsewhere/x.txt")), QStringLiteral("x.txt"));
    // Not tested at a folder boundary: a sibling whose name extends the home folder's
    // is labelled by the rest of its name.
    EXPECT_EQ(ToolCallWording::tracePathLabel(homeDir + QStringLiteral("x/notes.txt")), QStringLiteral("x/notes.txt"));
}

TEST_F(ToolCallWordingTest, UserTaskFollowsTheMarkerElseTheLastLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"just a task", "just a task"},
        {"context\nmore\nlast line", "last line"},
        {"ctx\n\nUser task:\n  build it \n", "build it"},
        {"ctx\nUser task:\n  \n ", ""},
        {"User task: same line", "User task: same line"},
        {"a\nUser task:\nfirst\nUser task:\nsecond", "first\nUser task:\nsecond"},
    };
    for (const auto& [prompt, task] : cases) {
        SCOPED_TRACE(prompt);
        EXPECT_EQ(ToolCallWording::extractUserTask(QString::fromUtf8(prompt)), QString::fromUtf8(task));
    }
}

} // namespace
