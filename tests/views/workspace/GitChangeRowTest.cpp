/*
 * Checks a changed-file row twice over: its static rules on plain values, then whole rows against
 * a git repository. The fixture refreshes the workspace and hands out a copy of one file's status,
 * from which a test builds its row. Actions finish later, so the tests run the event loop until
 * git or the workspace shows the result. A copied status goes stale after an action and is fetched
 * again before the next row.
 */
#include "views/workspace/GitChangeRow.h"

#include "support/WorkspaceRepoFixture.h"

#include "views/workspace/GitCommandRunner.h"

#include <QCheckBox>
#include <QCoroTask>
#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace {

TEST(GitChangeRowRules, ShortenedPathsIconsAndMarks)
{
    // 32 letters and ".txt" make 36 characters, the longest path shown whole; with "z" in front it
    // has 37 and becomes "…" and its last 32.
    const QString thirtySix = QString(32, u'x') + QStringLiteral(".txt");
    const QString forty = QString(36, u'y') + QStringLiteral(".txt");
    // A path over 36 characters with more than two parts keeps its last two, even if those alone
    // exceed 36; with one or two parts it is cut by length. Empty parts don't count, so "//a//b//"
    // and the file name make three.
    const struct {
        QString path;
        QString shown;
    } paths[] = {
        {"a/b/c/d.md", "a/b/c/d.md"},
        {thirtySix, thirtySix},
        {"z" + thirtySix, "…" + ("z" + thirtySix).right(32)},
        {"Sources/Views/Workspace/panel-settings.json", "…/Workspace/panel-settings.json"},
        {forty, "…" + forty.right(32)},
        {"folder/" + forty, "…" + ("folder/" + forty).right(32)},
        {"//a//b//" + forty, "…/b/" + forty},
    };
    for (const auto& c : paths)
        EXPECT_EQ(GitChangeRow::truncatedPath(c.path), c.shown) << c.path.toStdString();

    // The extension is matched whatever its case. A dot in a folder name or at the start of a file
    // name gives no extension, so "dir.v2/notes" and ".gitignore" get "doc".
    const struct {
        QString path;
        QString symbol;
    } icons[] = {
        {"App.swift", "swift"}, {"tool.py", "chevron.left.forwardslash.chevron.right"}, {"IMAGE.PNG", "photo"},
        {"a.jpeg", "photo"},    {"b.webp", "photo"},    {"package.json", "curlybraces"}, {"README.md", "text.book.closed"},
        {"site/index.html", "globe"}, {"Makefile", "doc"}, {".gitignore", "doc"}, {"dir.v2/notes", "doc"},
    };
    for (const auto& c : icons)
        EXPECT_EQ(GitChangeRow::fileIcon(c.path), c.symbol) << c.path.toStdString();

    // The fourth value decides the staged mark: a letter counts, while a blank, an empty string
    // and "?" do not. "AM", staged and then changed again, still counts as staged.
    const struct {
        GitFileStatus file;
        bool untracked;
        bool staged;
    } marks[] = {
        {{"n", "notes.txt", "??", "?", "?"}, true, false},
        {{"m", "m.txt", "M", "M", ""}, false, true},
        {{"s", "s.txt", "M", " ", "M"}, false, false},
        {{"e", "e.txt", "M", "", "M"}, false, false},
        {{"a", "a.txt", "AM", "A", "M"}, false, true},
    };
    for (const auto& c : marks) {
        EXPECT_EQ(GitChangeRow::isUntracked(c.file), c.untracked) << c.file.path.toStdString();
        EXPECT_EQ(GitChangeRow::isStaged(c.file), c.staged) << c.file.path.toStdString();
    }
    // The surrounding double quotes are dropped; the single quote inside closes the quoting, is
    // escaped and opens it again, so the shell sees one argument.
    EXPECT_EQ(GitChangeRow::stageCommand("\"it's here.txt\""), "git add -- 'it'\\''s here.txt'");
}

class GitChangeRowTest : public WorkspaceRepoFixture {
protected:
    // Matches by part of the path, so a path that arrives wrapped in quotes is still found. The
    // first match wins: the name asked for must be distinct within the repository.
    std::optional<GitFileStatus> fileNamed(const QString& name)
    {
        QCoro::waitFor(workspace.refreshGit());
        for (const GitFileStatus& file : workspace.gitFiles()) {
            if (file.path.contains(name))
                return file;
        }
        return std::nullopt;
    }
    QString staged() { return git(repo, {"diff", "--cached", "--name-only"}); }

    // Lives as long as the test, since rows are destroyed while their command is still under way.
    GitCommandRunner commands{workspace};
};

TEST_F(GitChangeRowTest, RowsShowTheirFileAsTheMarksSay)
{
    ASSERT_TRUE(writeTestFile(repo + "/notes.txt", "a\nb\n"));
    ASSERT_TRUE(writeTestFile(repo + "/a.txt", ""));  // its one line deleted, nothing added
    ASSERT_TRUE(writeTestFile(repo + "/b.txt", "b\n"));
    git(repo, {"add", "b.txt"});

    const std::optional<GitFileStatus> untracked = fileNamed("notes.txt");
    ASSERT_TRUE(untracked);
    GitChangeRow fresh(workspace, commands, *untracked);
    EXPECT_EQ(fresh.iconName(), "doc");
    // The row is never shown, so isVisible() would be false for its children; isVisibleTo() tells
    // whether the badge would appear along with the row.
    EXPECT_TRUE(fresh.newBadge()->isVisibleTo(&fresh));
    EXPECT_EQ(fresh.additionsLabel()->text(), "+2");
    EXPECT_TRUE(fresh.additionsLabel()->isVisibleTo(&fresh));
    EXPECT_FALSE(fresh.stageBox()->isChecked());
    EXPECT_EQ(fresh.stageBox()->toolTip(), "Stage");
    EXPECT_EQ(fresh.discardButton()->toolTip(), "Discard changes");
    EXPECT_EQ(SidebarMenu::titles(fresh.menu()), (QStringList{"Open diff", "Open file", "-", "Stage", "Discard"}));

    const std::optional<GitFileStatus> emptied = fileNamed("a.txt");
    ASSERT_TRUE(emptied);
    GitChangeRow deletions(workspace, commands, *emptied);
    EXPECT_FALSE(deletions.newBadge()->isVisibleTo(&deletions));
    EXPECT_FALSE(deletions.additionsLabel()->isVisibleTo(&deletions));
    EXPECT_FALSE(deletions.stageBox()->isChecked());

    const std::optional<GitFileStatus> added = fileNamed("b.txt");
    ASSERT_TRUE(added);
    GitChangeRow staged(workspace, commands, *added);
    EXPECT_TRUE(staged.stageBox()->isChecked());
    EXPECT_EQ(staged.stageBox()->toolTip(), "Unstage");
    EXPECT_FALSE(staged.newBadge()->isVisibleTo(&staged));
}

TEST_F(GitChangeRowTest, APathWithAQuoteASpaceAndALeadingDashSurvivesEveryAction)
{
    const QString name = QStringLiteral("-it's a file.txt");
    ASSERT_TRUE(writeTestFile(repo + "/" + name, "first\n"));

    // The menu's own Stage command.
    std::optional<GitFileStatus> file = fileNamed("it's a file");
    ASSERT_TRUE(file);
    {
        GitChangeRow row(workspace, commands, *file);
        ASSERT_TRUE(SidebarMenu::trigger(row.menu(), "Stage"));
        // Read before the event loop runs again, while the command is still listed.
        EXPECT_EQ(commands.underWay(), QStringList{GitChangeRow::stageCommand(file->path)});
    }
    ASSERT_TRUE(processEventsUntil([&] { return commands.underWay().isEmpty() && staged().contains(name); }));
    EXPECT_TRUE(workspace.gitLastMessage().isEmpty());

    // Clearing the box unstages it.
    file = fileNamed("it's a file");
    ASSERT_TRUE(file);
    {
        GitChangeRow row(workspace, commands, *file);
        ASSERT_TRUE(row.stageBox()->isChecked());
        row.stageBox()->click();
    }
    ASSERT_TRUE(processEventsUntil([&] { return !staged().contains(name); }));

    // Its diff, once it is tracked and changed, opens from a click on the row.
    git(repo, {"add", "--", name});
    git(repo, {"commit", "-q", "-m", "add it"});
    ASSERT_TRUE(writeTestFile(repo + "/" + name, "second\n"));
    file = fileNamed("it's a file");
    ASSERT_TRUE(file);
    {
        GitChangeRow row(workspace, commands, *file);
        row.resize(300, 30);
        const qsizetype tabs = workspace.tabs().size();
        QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(150, 15));
        ASSERT_TRUE(processEventsUntil([&] { return workspace.tabs().size() == tabs + 1; }));
        EXPECT_TRUE(workspace.activeTab()->text.contains("+second")) << workspace.activeTab()->text.toStdString();
        // Discard restores it.
        row.discardButton()->click();
    }
    // No refresh is asked for here, so the list has to empty by itself after the discard.
    ASSERT_TRUE(processEventsUntil([&] { return workspace.gitFiles().isEmpty(); }));
    QFile restored(repo + "/" + name);
    ASSERT_TRUE(restored.open(QIODevice::ReadOnly));
    EXPECT_EQ(restored.readAll(), "first\n");

    // An untracked one is removed from disk without a question.
    const QString fresh = QStringLiteral("-new 'q'.txt");
    ASSERT_TRUE(writeTestFile(repo + "/" + fresh, "x\n"));
    file = fileNamed("new 'q'");
    ASSERT_TRUE(file);
    GitChangeRow row(workspace, commands, *file);
    ASSERT_TRUE(SidebarMenu::trigger(row.menu(), "Discard"));
    ASSERT_TRUE(processEventsUntil([&] { return !QFile::exists(repo + "/" + fresh); }));
    // Checked once the file is gone, when a question would already have been asked.
    EXPECT_TRUE(prompts->asked.isEmpty());
}

} // namespace
