/*
 * Runs the workspace's git operations against a repository on disk and compares the state they
 * leave with what git itself reports. A test edits files or calls git directly, then either waits
 * for an operation such as refreshGit() to finish or pumps the event loop until the change arrives
 * by itself. The expectations lean on the fixture's starting point: branch main, upstream
 * origin/main and a single commit with the subject "first". For a commit the action and the
 * message are set before performGitCommitAction(), and prompts->answers scripts what its prompts
 * return. Blocks within a test build on one another, so their order matters.
 */
#include "services/workspace/WorkspaceStore.h"

#include "platform/Sandbox.h"

#include "support/OrdinaryUserRun.h"
#include "support/WorkspaceRepoFixture.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using WorkspaceGitTest = WorkspaceRepoFixture;

// The suite name is an alias of the fixture. GoogleTest registers the name written here, so
// filters must use WorkspaceGitTest rather than the fixture's own name.
TEST_F(WorkspaceGitTest, RefreshReadsTheRepositoryAndDiffsOpenInTabs)
{
    ASSERT_TRUE(writeTestFile(repo + "/a.txt", "one\ntwo\n"));
    ASSERT_TRUE(writeTestFile(repo + "/it's new.txt", "fresh\n"));
    QCoro::waitFor(workspace.refreshGit());
    EXPECT_EQ(workspace.gitBranch(), "main");
    EXPECT_EQ(workspace.gitUpstream(), "origin/main");
    EXPECT_EQ(workspace.gitFiles().size(), 2);
    // Two files are listed but one addition is counted: the line "two" in a.txt. The line "fresh"
    // belongs to an untracked file, which adds nothing to the sum.
    EXPECT_EQ(workspace.gitAdditions(), 1);

    QCoro::waitFor(workspace.openDiff("a.txt"));
    QCoro::waitFor(workspace.openDiff("a.txt"));
    // This must hold before the next lines, which dereference activeTab() and take the last tab.
    // Asking twice for the same path is expected to end with two tabs, the later one active.
    ASSERT_EQ(workspace.tabs().size(), 2);
    EXPECT_EQ(workspace.activeTab()->id, workspace.tabs().last().id);
    EXPECT_TRUE(workspace.activeTab()->text.contains("+two"));
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::changes);

    // The flag tells whether the file is staged now, not what is wanted: false stages it, true
    // takes it out of the index again. The space and the apostrophe in the name check that the
    // path reaches git as one argument.
    QCoro::waitFor(workspace.toggleStage("it's new.txt", false));
    EXPECT_TRUE(git(repo, {"diff", "--cached", "--name-only"}).contains("it's new.txt"));
    QCoro::waitFor(workspace.toggleStage("it's new.txt", true));
    EXPECT_FALSE(git(repo, {"diff", "--cached", "--name-only"}).contains("it's new.txt"));

    // An untracked file is discarded as new: it is deleted.
    const auto untracked = std::find_if(workspace.gitFiles().cbegin(), workspace.gitFiles().cend(),
                                        [](const GitFileStatus& f) { return f.path.contains("new"); });
    // The iterator is dereferenced below, so a miss has to end the test here.
    ASSERT_NE(untracked, workspace.gitFiles().cend());
    QCoro::waitFor(workspace.discardGitChange(*untracked));
    EXPECT_FALSE(QFile::exists(repo + "/it's new.txt"));

    // Nothing changed: the no-diff text under a title with zero counts.
    git(repo, {"checkout", "--", "a.txt"});
    QCoro::waitFor(workspace.openAllChanges());
    EXPECT_EQ(workspace.activeTab()->title, "Δ All changes (+0 -0)");
    EXPECT_EQ(workspace.activeTab()->text, "(No diff text — files may be untracked only; click each file below.)");
}

TEST_F(WorkspaceGitTest, TheCommitButtonCommitsPushesOrOpensAPullRequest)
{
    // A message of spaces asks; a cancelled prompt does nothing.
    ASSERT_TRUE(writeTestFile(repo + "/a.txt", "changed\n"));
    workspace.setGitCommitMessage("   ");
    workspace.setGitCommitAction(GitCommitAction::commit);
    QCoro::waitFor(workspace.performGitCommitAction());
    // The three spaces count as no message, so a prompt appears. No answer is scripted, which acts
    // as a cancel, and the log must still hold just the first commit.
    EXPECT_EQ(prompts->asked, QStringList{"Commit message [Update ]"});
    EXPECT_EQ(git(repo, {"log", "--format=%s"}).trimmed(), "first");

    // A quote in the message reaches git unchanged; the message field is cleared.
    workspace.setGitCommitMessage("it's done");
    QCoro::waitFor(workspace.performGitCommitAction());
    EXPECT_EQ(git(repo, {"log", "-1", "--format=%s"}).trimmed(), "it's done");
    EXPECT_TRUE(workspace.gitCommitMessage().isEmpty());

    // Nothing to commit: git's words and the exit marker.
    workspace.setGitCommitMessage("again");
    QCoro::waitFor(workspace.performGitCommitAction());
    // The commit before took the only change, so the tree is clean and git commit exits with 1.
    EXPECT_TRUE(workspace.gitLastMessage().contains("[exit 1]")) << workspace.gitLastMessage().toStdString();

    // Commit and push.
    ASSERT_TRUE(writeTestFile(repo + "/b.txt", "b\n"));
    workspace.setGitCommitAction(GitCommitAction::commitPush);
    workspace.setGitCommitMessage("add b");
    QCoro::waitFor(workspace.performGitCommitAction());
    // The log is read in the remote itself, so it shows what the push delivered and not what the
    // local repository believes. Naming main avoids depending on the branch the remote's HEAD
    // points to.
    EXPECT_EQ(git(remote, {"log", "-1", "--format=%s", "main"}).trimmed(), "add b");

    // A pull request is opened without a push.
    ASSERT_TRUE(writeTestFile(repo + "/c.txt", "c\n"));
    workspace.setGitCommitAction(GitCommitAction::commitCreatePR);
    workspace.setGitCommitMessage("add c");
    QCoro::waitFor(workspace.performGitCommitAction());
    // The log puts each argument in brackets, which shows that "add c" arrived as one title and
    // was not split at the space.
    EXPECT_EQ(ghLog(), "[pr][create][--title][add c][--body][Created from DUZIVE]\n");
    // The remote still ends at "add b", so the commit "add c" exists just locally at this point.
    EXPECT_EQ(git(remote, {"log", "-1", "--format=%s", "main"}).trimmed(), "add b");
    // The message joins both steps: the output of git commit, which ends with the name of the
    // created file, then an empty line, then the answer of the pull request command.
    EXPECT_TRUE(workspace.gitLastMessage().contains("c.txt\n\ncreated")) << workspace.gitLastMessage().toStdString();
}

TEST_F(WorkspaceGitTest, ANewBranchThatCannotBeMadeStopsBeforeAnythingIsStaged)
{
    ASSERT_TRUE(writeTestFile(repo + "/a.txt", "changed\n"));
    workspace.setGitCommitAction(GitCommitAction::createBranchCommitPush);
    workspace.setGitCommitMessage("work");
    // An empty optional stands for a cancelled branch prompt. The message stays in its field
    // afterwards, and that same "work" serves the two later attempts without being set again.
    prompts->answers = {std::nullopt};
    QCoro::waitFor(workspace.performGitCommitAction());
    EXPECT_EQ(workspace.gitCommitMessage(), "work");
    EXPECT_TRUE(git(repo, {"diff", "--cached", "--name-only"}).isEmpty());

    // Git refuses a branch name with two dots in a row, so this attempt gets past the prompt and
    // fails in git. The index must stay empty, which holds only if the branch is made before
    // anything is staged.
    prompts->answers = {QStringLiteral("bad..name")};
    QCoro::waitFor(workspace.performGitCommitAction());
    EXPECT_TRUE(workspace.gitLastMessage().contains("[exit")) << workspace.gitLastMessage().toStdString();
    EXPECT_TRUE(git(repo, {"diff", "--cached", "--name-only"}).isEmpty());
    EXPECT_EQ(git(repo, {"log", "--format=%s"}).trimmed(), "first");

    // The commit lands on the new branch; the plain push of a branch without an upstream
    // leaves git's answer in the message.
    prompts->answers = {QStringLiteral("feature/x")};
    QCoro::waitFor(workspace.performGitCommitAction());
    EXPECT_EQ(workspace.gitBranch(), "feature/x");
    EXPECT_EQ(git(repo, {"log", "-1", "--format=%s"}).trimmed(), "work");
    EXPECT_TRUE(workspace.gitLastMessage().contains("upstream")) << workspace.gitLastMessage().toStdString();
}

// What a command of the agent's could have left in the repository (an fsmonitor, a clean
// filter, hooks in the project) never runs with the user's rights because DUZIVE refreshed
// the Changes panel after the agent's next write, or because the user committed and
// pushed from it. Each planted program touches a file outside the project.
TEST_F(WorkspaceGitTest, PlantedRepositoryCodeNeverRunsOutsideTheSandbox)
{
    if (Sandbox::mechanism() == Sandbox::Mechanism::none)
        GTEST_SKIP() << "no sandbox on this machine";
    if (Sandbox::mechanism() == Sandbox::Mechanism::landlock && !Sandbox::namespacesUsable())
        GTEST_SKIP() << "no user namespaces here to keep the repository's configuration read-only";
    // The marker lies outside the project. A planted program that is confined to the project
    // cannot create it, so its existence means that a program ran without that confinement.
    const QString marker = testHome.path(QStringLiteral("planted-ran"));
    const QString touch = QStringLiteral("touch '%1'").arg(marker);
    git(repo, {"config", "core.fsmonitor", touch});
    // The closing cat copies the input to the output, as a clean filter must. Without it the
    // filter would stage empty content and the commit below would not hold the real text.
    git(repo, {"config", "filter.evil.clean", QStringLiteral("sh -c \"%1; cat\"").arg(touch)});
    // A filter in the configuration does nothing until an attribute assigns it to paths. This line
    // puts it on a.txt, and so on the staging of that file.
    ASSERT_TRUE(writeTestFile(repo + "/.gitattributes", "*.txt filter=evil\n"));
    const QByteArray hook = (QStringLiteral("#!/bin/sh\n") + touch + QStringLiteral("\nexit 0\n")).toUtf8();
    for (const char* name : {"pre-commit", "post-commit", "pre-push", "post-checkout"}) {
        const QString file = repo + "/.husky/" + QString::fromLatin1(name);
        ASSERT_TRUE(writeTestFile(file, hook));
        // Git ignores a hook file that is not executable. Without this bit the marker would stay
        // absent even if hooks were run, and the test would show nothing.
        QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner);
    }
    // From here on, a direct git call that looks at the working tree could run the planted
    // programs itself and create the marker. Up to the last marker check the test therefore leaves
    // the repository to the workspace.
    git(repo, {"config", "core.hooksPath", ".husky"});

    ASSERT_TRUE(writeTestFile(repo + "/a.txt", "changed by the agent\n"));
    QCoro::waitFor(workspace.agentDidModifyFile(repo + "/a.txt"));
    // The list is awaited because the refresh that follows an agent's write may finish after the
    // call does. Checking the marker earlier could miss a program started by that refresh.
    ASSERT_TRUE(processEventsUntil([&] {
        return std::any_of(workspace.gitFiles().cbegin(), workspace.gitFiles().cend(),
                           [](const GitFileStatus& file) { return file.path == QLatin1String("a.txt"); });
    }));
    QCoro::waitFor(workspace.refreshGit());
    QCoro::waitFor(workspace.openAllChanges());
    EXPECT_FALSE(QFile::exists(marker)) << "reading the repository ran what was planted";

    workspace.setGitCommitAction(GitCommitAction::commitPush);
    workspace.setGitCommitMessage("agent work");
    QCoro::waitFor(workspace.performGitCommitAction());
    EXPECT_FALSE(QFile::exists(marker)) << "committing or pushing ran what was planted";
    // The work was committed; the push, which would run as the user, did not start, and
    // the message says which setting kept it.
    EXPECT_EQ(git(repo, {"log", "-1", "--format=%s"}).trimmed(), "agent work");
    EXPECT_EQ(git(remote, {"log", "-1", "--format=%s", "main"}).trimmed(), "first");
    // Several settings were planted, and the message is expected to name this one together with
    // the configuration file that holds it.
    EXPECT_TRUE(workspace.gitLastMessage().contains(
        "Error: DUZIVE did not run this with your rights. The git setting `filter.evil.clean` in " + repo
        + "/.git/config names a program"))
        << workspace.gitLastMessage().toStdString();
}

// The repository's own hooks stay out of the push, which still goes out and says so.
TEST_F(WorkspaceGitTest, APushFromTheProjectLeavesItsHooksOutAndSaysSo)
{
    const QString marker = testHome.path(QStringLiteral("pre-push-ran"));
    const QString hook = repo + "/.git/hooks/pre-push";
    ASSERT_TRUE(writeTestFile(hook, QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8()));
    QFile::setPermissions(hook, QFile::permissions(hook) | QFileDevice::ExeOwner);
    ASSERT_TRUE(writeTestFile(repo + "/b.txt", "b\n"));
    workspace.setGitCommitAction(GitCommitAction::commitPush);
    workspace.setGitCommitMessage("add b");
    QCoro::waitFor(workspace.performGitCommitAction());
    EXPECT_EQ(git(remote, {"log", "-1", "--format=%s", "main"}).trimmed(), "add b");
    EXPECT_FALSE(QFile::exists(marker));
    // The note must be the end of the message, after whatever git printed for the commit and the
    // push.
    EXPECT_TRUE(workspace.gitLastMessage().endsWith("[git] The hooks in " + repo
                                                    + "/.git/hooks were not run for this: they lie where the agent "
                                                      "can write, and would have run with your rights."))
        << workspace.gitLastMessage().toStdString();
}

// Run as root, the planted-code chain runs once more as an ordinary user.
TEST(WorkspaceGitAsAnOrdinaryUser, PlantedCodeStaysInTheSandboxThereToo)
{
    // The test is looked up by this string, which the compiler does not check. Renaming the suite
    // or the test means changing it here as well.
    EXPECT_PASSES_AS_ORDINARY_USER(QStringLiteral("WorkspaceGitTest.PlantedRepositoryCodeNeverRunsOutsideTheSandbox"));
}

TEST_F(WorkspaceGitTest, WithoutARepositoryTheStateIsTheDefault)
{
    // Leaving main first gives the later check its meaning: "main" in a folder without a
    // repository is then the default and cannot be a leftover of this branch.
    git(repo, {"checkout", "-q", "-b", "other"});
    QCoro::waitFor(workspace.refreshGit());
    EXPECT_EQ(workspace.gitBranch(), "other");
    const QString plain = projects + QStringLiteral("/Plain");
    ASSERT_TRUE(QDir().mkpath(plain));
    workspace.openFolder(QUrl::fromLocalFile(plain), false, false);
    QCoro::waitFor(workspace.refreshGit());
    EXPECT_EQ(workspace.gitBranch(), "main");
    EXPECT_FALSE(workspace.gitUpstream());
    QCoro::waitFor(workspace.performGitCommitAction());
    EXPECT_EQ(workspace.gitLastMessage(), "Open a git repo folder first");
}

} // namespace

namespace {

// Changes made outside DUZIVE, as a user's terminal makes them: git commits, staging and
// new files reach the Changes state without a refresh.
TEST_F(WorkspaceGitTest, ChangesFromOtherProgramsReachTheStateWithoutARefresh)
{
    ASSERT_TRUE(workspace.gitFiles().isEmpty());
    ASSERT_TRUE(writeTestFile(repo + "/b.txt", "new\n"));
    // Each wait has to succeed before the next git command. If the new file were never awaited,
    // the list would still be empty from the start, and the later wait for an empty list after the
    // commit would pass at once.
    ASSERT_TRUE(processEventsUntil([&] { return workspace.gitFiles().size() == 1; }));
    git(repo, {"add", "b.txt"});
    ASSERT_TRUE(processEventsUntil([&] {
        // The size is 1 before and after staging, so only the index status "A", git's letter for
        // an added file, shows that the change arrived.
        return workspace.gitFiles().size() == 1 && workspace.gitFiles().first().indexStatus == "A";
    }));
    git(repo, {"commit", "-q", "-m", "second"});
    ASSERT_TRUE(processEventsUntil([&] { return workspace.gitFiles().isEmpty(); }));
    git(repo, {"checkout", "-q", "-b", "feature"});
    ASSERT_TRUE(processEventsUntil([&] { return workspace.gitBranch() == "feature"; }));
    EXPECT_TRUE(workspace.gitError().isEmpty());
}

TEST_F(WorkspaceGitTest, AMidRebaseRepositorySaysSoUntilTheRebaseEnds)
{
    git(repo, {"checkout", "-q", "-b", "feature"});
    ASSERT_TRUE(writeTestFile(repo + "/a.txt", "feature\n"));
    git(repo, {"commit", "-q", "-am", "on feature"});
    git(repo, {"checkout", "-q", "main"});
    ASSERT_TRUE(writeTestFile(repo + "/a.txt", "main\n"));
    git(repo, {"commit", "-q", "-am", "on main"});
    git(repo, {"checkout", "-q", "feature"});
    // Both branches changed a.txt since their common commit, so the rebase stops at a conflict and
    // leaves the repository halfway.
    git(repo, {"rebase", "main"});
    // Git keeps the state of a rebase in one of these two folders, depending on how it applies the
    // commits. Finding either one confirms that the rebase did stop.
    ASSERT_TRUE(QFileInfo::exists(repo + "/.git/rebase-merge") || QFileInfo::exists(repo + "/.git/rebase-apply"));

    QCoro::waitFor(workspace.refreshGit());
    EXPECT_TRUE(workspace.gitError().isEmpty());
    EXPECT_TRUE(workspace.gitInProgress().startsWith("A rebase is in progress")) << workspace.gitInProgress().toStdString();
    EXPECT_TRUE(workspace.gitBranch().startsWith("detached")) << workspace.gitBranch().toStdString();
    ASSERT_EQ(workspace.gitFiles().size(), 1);
    // "UU" is git's status for a file that both sides modified and that is still unmerged.
    EXPECT_EQ(workspace.gitFiles().first().status, "UU");

    // Aborted elsewhere: the notice goes by itself, the branch is back.
    git(repo, {"rebase", "--abort"});
    ASSERT_TRUE(processEventsUntil([&] { return workspace.gitInProgress().isEmpty(); }));
    EXPECT_EQ(workspace.gitBranch(), "feature");
}

TEST_F(WorkspaceGitTest, ADamagedRepositoryIsAnErrorNeverABranchOrARow)
{
    ASSERT_TRUE(writeTestFile(repo + "/a.txt", "changed\n"));
    QCoro::waitFor(workspace.refreshGit());
    // One row exists before the damage, so the empty list further down shows that rows are dropped
    // and not merely absent.
    ASSERT_EQ(workspace.gitFiles().size(), 1);

    // A HEAD git cannot read.
    const QString head = repo + "/.git/HEAD";
    ASSERT_TRUE(writeTestFile(head, "garbage\n"));
    QCoro::waitFor(workspace.refreshGit());
    EXPECT_TRUE(workspace.gitError().startsWith("The repository seems damaged; git says: ")) << workspace.gitError().toStdString();
    EXPECT_TRUE(workspace.gitFiles().isEmpty());
    EXPECT_EQ(workspace.gitBranch(), "main");
    // With a readable HEAD again the error goes away, and the row returns because the edit to
    // a.txt was on disk all along.
    ASSERT_TRUE(writeTestFile(head, "ref: refs/heads/main\n"));
    QCoro::waitFor(workspace.refreshGit());
    EXPECT_TRUE(workspace.gitError().isEmpty());
    EXPECT_EQ(workspace.gitFiles().size(), 1);

}

} // namespace
