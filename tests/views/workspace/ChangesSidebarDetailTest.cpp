/*
 * Drives the changes panel against a workspace store and a git repository on disk, and checks what
 * its widgets show. A typical test changes files or runs a git command, has the store read the
 * repository again through a menu item, refreshGit or a terminal command, and then compares
 * labels, rows and the body state. Commands and repository reads finish on the event loop, so
 * checks that depend on them come after processEventsUntil or QCoro::waitFor. The fixture holds
 * the panel, while the store it shows is passed in by the test.
 */
#include "views/workspace/ChangesSidebarDetail.h"

#include "support/WorkspaceRepoFixture.h"

#include "app/EngineViewParts.h"
#include "services/engine/AgentEngine.h"
#include "services/routing/ModelRegistry.h"
#include "services/terminal/ShellSession.h"
#include "services/terminal/TerminalShellHost.h"
#include "views/common/LineClampedLabel.h"
#include "views/workspace/CenterWorkspaceColumn.h"
#include "views/workspace/GitChangeRow.h"
#include "views/workspace/GitCommandRunner.h"

#include <QCoroTask>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

TEST(ChangesSidebarRules, TitlesHintsAndCounts)
{
    // commitTitle gives a plain title with one ampersand. The button doubles it for display, so
    // its text is not equal to this string.
    EXPECT_EQ(ChangesSidebarDetail::commitTitle(GitCommitAction::createBranchCommitPush), "Create Branch & Commit");
    for (GitCommitAction action : {GitCommitAction::commitPush, GitCommitAction::commit, GitCommitAction::commitCreatePR})
        EXPECT_EQ(ChangesSidebarDetail::commitTitle(action), "Commit");
    // Only a count of one takes the singular; zero reads "0 files" like the larger counts.
    EXPECT_EQ(ChangesSidebarDetail::countLine(1), "1 file — tap a row for diff, right-click for options");
    EXPECT_EQ(ChangesSidebarDetail::countLine(2), "2 files — tap a row for diff, right-click for options");
    EXPECT_EQ(ChangesSidebarDetail::countLine(0), "0 files — tap a row for diff, right-click for options");
}

class ChangesSidebarDetailTest : public WorkspaceRepoFixture {
protected:
    // A second call replaces the held panel, so a reference from an earlier call must not be used
    // after it. The panel has to be shown because isVisible() is false for the children of a
    // hidden window, whatever the panel decided about them.
    ChangesSidebarDetail& showPanel(WorkspaceStore& store)
    {
        panel = std::make_unique<ChangesSidebarDetail>(store);
        panel->resize(280, 600);
        panel->show();
        return *panel;
    }
    // Runs a menu item and waits until its command has finished.
    void runAndWait(ChangesSidebarDetail& shown, const QString& item)
    {
        // The command is listed as under way by the time trigger returns, as the fetch test
        // checks. Waiting for an empty list therefore cannot end before the command has begun.
        ASSERT_TRUE(SidebarMenu::trigger(shown.branchMenu(), item));
        ASSERT_TRUE(processEventsUntil([&] { return shown.commands().underWay().isEmpty(); }));
    }

    std::unique_ptr<ChangesSidebarDetail> panel;
};

TEST_F(ChangesSidebarDetailTest, AFreshStoreShowsItsDefaultsAndNoFolderDoesNothing)
{
    // A second store on the same preferences, used because the fixture's workspace already has the
    // repository open.
    WorkspaceStore fresh{prefs, defaults};
    ChangesSidebarDetail& shown = showPanel(fresh);
    // "&&" shows one ampersand on a button.
    EXPECT_EQ(shown.commitButton()->text(), "Create Branch && Commit");
    // No repository has been read here, so "main" is the store's own default. The upstream has no
    // such default and its label stays hidden.
    EXPECT_EQ(shown.branchLabel()->text(), "main");
    EXPECT_FALSE(shown.upstreamLabel()->isVisible());
    EXPECT_EQ(shown.body(), ChangesSidebarDetail::Body::noFolder);
    EXPECT_EQ(shown.hintLabel()->text(), "Open a folder to see git changes");
    EXPECT_TRUE(shown.hintLabel()->isVisible());
    EXPECT_EQ(shown.messageField()->placeholderText(), "Commit message (optional)");
    // A separator appears as "-" in the titles, and the list comparison also fixes the order of
    // the items.
    EXPECT_EQ(SidebarMenu::titles(shown.branchMenu()), (QStringList{"Refresh", "Stage all", "-", "Pull", "Fetch"}));
    // The menu names each action in full, while commitTitle shortens three of them to "Commit".
    EXPECT_EQ(SidebarMenu::titles(shown.commitMenu()),
              (QStringList{"Create Branch, Commit & Push", "Commit & Push", "Commit", "Commit & Create PR"}));

    // The item can be triggered without a folder, but no command starts and no result line
    // appears.
    ASSERT_TRUE(SidebarMenu::trigger(shown.branchMenu(), "Pull"));
    EXPECT_TRUE(shown.commands().underWay().isEmpty());
    EXPECT_FALSE(shown.resultLine()->isVisible());
}

TEST_F(ChangesSidebarDetailTest, TheListFollowsTheRepositoryWithItsTotalsAndCount)
{
    ChangesSidebarDetail& shown = showPanel(workspace);
    EXPECT_EQ(shown.upstreamLabel()->text(), "→ origin/main");
    EXPECT_TRUE(shown.upstreamLabel()->isVisible());
    EXPECT_EQ(shown.hintLabel()->text(), "No uncommitted changes");

    // Deletions only: the minus count alone.
    ASSERT_TRUE(writeTestFile(repo + "/a.txt", ""));
    // waitFor runs the event loop until the refresh is done, so the panel can be checked right
    // after it.
    QCoro::waitFor(workspace.refreshGit());
    EXPECT_EQ(shown.body(), ChangesSidebarDetail::Body::changes);
    // A side with a count of zero is hidden, not shown as "+0".
    EXPECT_FALSE(shown.additionsLabel()->isVisible());
    EXPECT_EQ(shown.deletionsLabel()->text(), "-1");
    EXPECT_TRUE(shown.deletionsLabel()->isVisible());
    EXPECT_EQ(shown.countLabel()->text(), ChangesSidebarDetail::countLine(1));
    ASSERT_EQ(shown.rows().size(), 1);
    EXPECT_EQ(shown.rows().first()->file().path, "a.txt");

    // The committed a.txt holds the single line "one". Emptying it counted as -1; now that line is
    // back and "more" is new, which gives +1 and no deletion.
    ASSERT_TRUE(writeTestFile(repo + "/a.txt", "one\nmore\n"));
    ASSERT_TRUE(writeTestFile(repo + "/b.txt", "b\n"));
    ASSERT_TRUE(SidebarMenu::trigger(shown.branchMenu(), "Refresh"));
    // The menu item hands back nothing to wait on, so the second row is the sign that the refresh
    // has arrived.
    ASSERT_TRUE(processEventsUntil([&] { return shown.rows().size() == 2; }));
    EXPECT_EQ(shown.countLabel()->text(), ChangesSidebarDetail::countLine(2));
    EXPECT_EQ(shown.additionsLabel()->text(), "+1"); // the untracked file counts in its row only
    EXPECT_FALSE(shown.deletionsLabel()->isVisible());

    // Typing goes to the store; the store's message comes back into the field.
    shown.messageField()->setFocus();
    QTest::keyClicks(shown.messageField(), "msg");
    EXPECT_EQ(workspace.gitCommitMessage(), "msg");
    workspace.setGitCommitMessage(QString());
    EXPECT_TRUE(shown.messageField()->text().isEmpty());

    // A folder without ".git" says so and offers no branch, commit or message that could
    // not work there; a repository brings them back.
    const QString plain = projects + QStringLiteral("/Plain");
    ASSERT_TRUE(QDir().mkpath(plain));
    workspace.openFolder(QUrl::fromLocalFile(plain), false, false);
    ASSERT_TRUE(processEventsUntil([&] { return shown.body() == ChangesSidebarDetail::Body::notRepository; }));
    EXPECT_EQ(shown.hintLabel()->text(), "Not a git repository");
    EXPECT_TRUE(shown.hintLabel()->isVisible());
    EXPECT_FALSE(shown.commitButton()->isVisible());
    EXPECT_FALSE(shown.messageField()->isVisible());
    workspace.openFolder(QUrl::fromLocalFile(repo), false, false);
    // The edits to a.txt and b.txt are still uncommitted, so reopening the repository leads to the
    // changes body and not to noChanges.
    ASSERT_TRUE(processEventsUntil([&] { return shown.body() == ChangesSidebarDetail::Body::changes; }));
    EXPECT_TRUE(shown.commitButton()->isVisible());
}

TEST_F(ChangesSidebarDetailTest, PullAndFetchShowTheirAnswerThenTheStateIsReadAgain)
{
    // Another clone pushes a commit the repository does not have yet.
    const QString other = testHome.path(QStringLiteral("other"));
    git(testHome.root(), {"clone", "-q", "-b", "main", remote, other});
    // git commit needs an identity. Setting it inside this clone keeps the test independent of the
    // machine's global git settings.
    git(other, {"config", "user.email", "o@example.com"});
    git(other, {"config", "user.name", "Other"});
    ASSERT_TRUE(writeTestFile(other + "/pulled.txt", "p\n"));
    git(other, {"add", "-A"});
    git(other, {"commit", "-q", "-m", "from other"});
    git(other, {"push", "-q"});

    ChangesSidebarDetail& shown = showPanel(workspace);
    ASSERT_TRUE(SidebarMenu::trigger(shown.branchMenu(), "Fetch"));
    // The command shows as under way until it answers.
    EXPECT_EQ(shown.commands().underWay(), QStringList{"git fetch"});
    EXPECT_TRUE(shown.underWayLabel()->isVisible());
    ASSERT_TRUE(processEventsUntil([&] { return shown.commands().underWay().isEmpty(); }));
    EXPECT_FALSE(shown.underWayLabel()->isVisible());
    // git fetch names the updated branch in its ref lines, which it writes to standard error, so
    // the answer has to include that stream too.
    EXPECT_TRUE(workspace.gitLastMessage().contains("main")) << workspace.gitLastMessage().toStdString();
    EXPECT_TRUE(shown.resultLine()->isVisible());
    EXPECT_EQ(shown.resultLine()->text(), workspace.gitLastMessage());

    runAndWait(shown, "Pull");
    // The repository has no commit of its own beyond the remote's, so the pull moves it straight
    // forward and git's summary names the new file.
    EXPECT_TRUE(QFile::exists(repo + "/pulled.txt"));
    EXPECT_TRUE(workspace.gitLastMessage().contains("pulled.txt")) << workspace.gitLastMessage().toStdString();

    // Nothing new: a quiet fetch answers the runner's text for no output.
    runAndWait(shown, "Fetch");
    EXPECT_EQ(workspace.gitLastMessage(), "(no output)");

    // A long answer shows its first four lines only.
    workspace.setGitLastMessage("1\n2\n3\n4\n5\n6");
    // Each of the six lines is one character and cannot wrap, so the 4 comes from the line limit
    // alone.
    EXPECT_EQ(shown.resultLine()->displayedLines(260).size(), 4);
    workspace.setGitLastMessage(QString());
    EXPECT_FALSE(shown.resultLine()->isVisible());

    // In a folder that is no repository the command still runs and git's error shows.
    const QString plain = projects + QStringLiteral("/Plain");
    ASSERT_TRUE(QDir().mkpath(plain));
    workspace.openFolder(QUrl::fromLocalFile(plain), false, false);
    // The branch alone would not show that the folder changed, because the repository's branch is
    // "main" as well. The upstream going away is what marks the switch.
    ASSERT_TRUE(processEventsUntil([&] { return workspace.gitBranch() == "main" && !workspace.gitUpstream(); }));
    runAndWait(shown, "Pull");
    EXPECT_TRUE(workspace.gitLastMessage().contains("not a git repository")) << workspace.gitLastMessage().toStdString();
    // The match stops before the exit code, so the test does not depend on which code git returns.
    EXPECT_TRUE(workspace.gitLastMessage().contains("[exit ")) << workspace.gitLastMessage().toStdString();
}

TEST_F(ChangesSidebarDetailTest, PickingACommitActionSelectsAndPerformsIt)
{
    ChangesSidebarDetail& shown = showPanel(workspace);
    ASSERT_TRUE(writeTestFile(repo + "/a.txt", "changed\n"));

    // An empty message is asked for first; cancelling ends it.
    ASSERT_TRUE(SidebarMenu::trigger(shown.commitMenu(), "Commit & Push"));
    ASSERT_TRUE(processEventsUntil([&] { return prompts->asked.size() == 1; }));
    EXPECT_EQ(prompts->asked.first(), "Commit message [Update ]");
    // The picked action is stored even though the commit itself was cancelled.
    EXPECT_EQ(workspace.gitCommitAction(), GitCommitAction::commitPush);
    EXPECT_EQ(shown.commitButton()->text(), "Commit");
    // The log is read without a limit, so being equal to "first" means that no commit was added.
    EXPECT_EQ(git(repo, {"log", "--format=%s"}).trimmed(), "first");

    // "Commit & Create PR" hands gh the message as one argument, quotes and all.
    const QString message = QStringLiteral("fix: it's \"done\" $(now)");
    // The apostrophe, the double quotes and $(now) would each be changed or expanded if the
    // message reached a shell unquoted.
    workspace.setGitCommitMessage(message);
    ASSERT_TRUE(SidebarMenu::trigger(shown.commitMenu(), "Commit & Create PR"));
    ASSERT_TRUE(processEventsUntil([&] { return !ghLog().isEmpty(); }));
    EXPECT_EQ(ghLog(), "[pr][create][--title][" + message + "][--body][Created from DUZIVE]\n");
    // No refresh is called here; the panel has to find the clean tree by itself once the action
    // has run.
    ASSERT_TRUE(processEventsUntil([&] { return shown.hintLabel()->text() == "No uncommitted changes"; }));
    EXPECT_EQ(git(repo, {"log", "-1", "--format=%s"}).trimmed(), message);

    // The button performs the action selected now.
    ASSERT_TRUE(writeTestFile(repo + "/a.txt", "again\n"));
    // The action is set on the store and not through the menu, so the click has to read the
    // store's current value.
    workspace.setGitCommitAction(GitCommitAction::commit);
    workspace.setGitCommitMessage("by button");
    shown.commitButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return git(repo, {"log", "-1", "--format=%s"}).trimmed() == "by button"; }));
}

// The user's own terminal in the window: what its commands do to the repository reaches
// the Changes panel without a refresh, an edit that makes no new file too.
class ChangesFollowTheTerminalTest : public ChangesSidebarDetailTest {
protected:
    ModelRegistry registry;
    AgentEngine engine;
};

TEST_F(ChangesFollowTheTerminalTest, GitInitACommitAndEditsInTheTerminalShowWithoutARefresh)
{
    const QString fresh = projects + QStringLiteral("/Fresh");
    ASSERT_TRUE(QDir().mkpath(fresh));
    workspace.openFolder(QUrl::fromLocalFile(fresh), false, false);
    ChangesSidebarDetail& shown = showPanel(workspace);
    // Starting from a folder without a repository makes the later change to Body::changes the work
    // of the terminal's git init.
    ASSERT_TRUE(processEventsUntil([&] { return shown.body() == ChangesSidebarDetail::Body::notRepository; }));
    // The column with the terminal and the panel are separate widgets that meet in the workspace
    // store, so news of a command has to reach the panel through it.
    CenterWorkspaceColumn column(workspace, EngineViewParts::of(engine), prefs);
    column.resize(800, 600);
    column.show();
    workspace.setMainPanel(MainPanel::terminal);
    ASSERT_NE(column.currentPanel(), nullptr);
    ShellSession& shell = column.terminalShell().session();
    // Text is sent only once the shell process exists.
    ASSERT_TRUE(processEventsUntil([&] { return shell.pid() > 0; }));

    // The explicit cd makes the commands run in the new folder wherever the shell started. The
    // branch is called "master" because "main" is the store's default and would not prove that the
    // name was read from the repository.
    shell.send(QStringLiteral("cd '%1' && git init -q -b master && echo one > a.txt").arg(fresh));
    ASSERT_TRUE(processEventsUntil([&] {
        return shown.body() == ChangesSidebarDetail::Body::changes && shown.branchLabel()->text() == "master";
    }));
    // The identity is given with -c for this one command, so no git settings have to exist.
    shell.send(QStringLiteral("git add a.txt && git -c user.email=t@example.com -c user.name=T commit -q -m first"));
    ASSERT_TRUE(processEventsUntil([&] { return shown.body() == ChangesSidebarDetail::Body::noChanges; }));
    // An edit in place changes no folder's entries; the command's run brings it.
    shell.send(QStringLiteral("echo two >> a.txt && echo new > b.txt"));
    // a.txt is modified and b.txt is untracked, which makes two files.
    ASSERT_TRUE(processEventsUntil([&] { return workspace.gitFiles().size() == 2; }));
    EXPECT_EQ(shown.countLabel()->text(), ChangesSidebarDetail::countLine(2));
    EXPECT_EQ(shown.branchLabel()->text(), "master");
}

TEST_F(ChangesSidebarDetailTest, AnUnreadableRepositoryIsAnErrorAndAMidRebaseOneSaysSo)
{
    ChangesSidebarDetail& shown = showPanel(workspace);
    // HEAD has to hold a ref or a commit id; with other text in it git no longer takes the folder
    // for a repository.
    ASSERT_TRUE(writeTestFile(repo + "/.git/HEAD", "garbage\n"));
    QCoro::waitFor(workspace.refreshGit());
    EXPECT_EQ(shown.body(), ChangesSidebarDetail::Body::unreadable);
    // The hint is the store's error text and not a fixed sentence of the panel.
    EXPECT_EQ(shown.hintLabel()->text(), workspace.gitError());
    EXPECT_TRUE(shown.hintLabel()->isVisible());
    EXPECT_TRUE(shown.rows().isEmpty());
    EXPECT_FALSE(shown.branchLabel()->isVisible());

    ASSERT_TRUE(writeTestFile(repo + "/.git/HEAD", "ref: refs/heads/main\n"));
    // git keeps the state of a rebase in this directory. Here its mere presence is enough, even
    // when it is empty.
    ASSERT_TRUE(QDir().mkpath(repo + "/.git/rebase-merge"));
    QCoro::waitFor(workspace.refreshGit());
    // A rebase is reported by its own label beside the body state, so a clean tree still counts as
    // noChanges.
    EXPECT_EQ(shown.body(), ChangesSidebarDetail::Body::noChanges);
    EXPECT_TRUE(shown.inProgressLabel()->isVisible());
    EXPECT_TRUE(shown.inProgressLabel()->text().startsWith("A rebase is in progress"));
    ASSERT_TRUE(QDir(repo + "/.git/rebase-merge").removeRecursively());
    // No refresh follows the removal, so the label can go away only if the store notices the
    // change in .git itself.
    ASSERT_TRUE(processEventsUntil([&] { return !shown.inProgressLabel()->isVisible(); }));
}

} // namespace
