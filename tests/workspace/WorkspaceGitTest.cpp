#include "services/workspace/WorkspaceStore.h"

#include "support/QuietProjectDocs.h"
#include "support/AnsweringDialogs.h"
#include "support/EventLoopWait.h"
#include "support/InstalledStudioFixture.h"

#include "platform/Dialogs.h"
#include "platform/UserDefaults.h"
#include "services/foundation/StudioPreferences.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <deque>

namespace {

// Answers the one-line prompts from a queue (none: Cancel) and records their titles.
class PromptAnswers final : public AnsweringDialogs {
public:
    std::optional<QString> textInput(const QString& title, const QString&, const QString& value) override
    {
        asked.append(title + QStringLiteral(" [") + value.left(7) + u']');
        if (answers.empty())
            return std::nullopt;
        std::optional<QString> next = answers.front();
        answers.pop_front();
        return next;
    }
    std::deque<std::optional<QString>> answers;
    QStringList asked;
};

// A repository in the install's projects folder with a bare remote, and a "gh" that
// records its arguments.
class WorkspaceGitTest : public InstalledStudioFixture {
protected:
    QuietProjectDocs quietDocs;
    void SetUp() override
    {
        InstalledStudioFixture::SetUp();
        previousDialogs = Dialogs::installed();
        Dialogs::install(prompts);
        repo = projects + QStringLiteral("/Shop");
        remote = testHome.path(QStringLiteral("remote.git"));
        git(testHome.root(), {"init", "--bare", "-q", remote});
        ASSERT_TRUE(QDir().mkpath(repo));
        git(repo, {"init", "-q", "-b", "main"});
        git(repo, {"config", "user.email", "t@example.com"});
        git(repo, {"config", "user.name", "Tester"});
        git(repo, {"remote", "add", "origin", remote});
        ASSERT_TRUE(writeTestFile(repo + "/a.txt", "one\n"));
        git(repo, {"add", "-A"});
        git(repo, {"commit", "-q", "-m", "first"});
        git(repo, {"push", "-q", "-u", "origin", "main"});

        const QString bin = testHome.path(QStringLiteral("bin"));
        ASSERT_TRUE(writeTestFile(bin + "/gh", QStringLiteral("#!/bin/sh\necho \"gh $*\" >> '%1/gh.log'\necho created\n")
                                                   .arg(testHome.root())
                                                   .toUtf8()));
        QFile::setPermissions(bin + "/gh", QFile::permissions(bin + "/gh") | QFileDevice::ExeOwner);
        savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin) + ":" + savedPath);
        workspace.openFolder(QUrl::fromLocalFile(repo), false, false);
        ASSERT_TRUE(processEventsUntil([&] { return workspace.gitUpstream() && workspace.treeRoot(); }));
    }
    void TearDown() override
    {
        qputenv("PATH", savedPath);
        Dialogs::install(previousDialogs);
        InstalledStudioFixture::TearDown();
    }

    static QString git(const QString& folder, const QStringList& args)
    {
        QProcess process;
        process.setWorkingDirectory(folder);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("git"), args);
        EXPECT_TRUE(process.waitForFinished(30'000));
        return QString::fromUtf8(process.readAll());
    }
    QString ghLog() const
    {
        QFile file(testHome.path(QStringLiteral("gh.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    UserDefaults defaults{testHome.path(QStringLiteral("workspace-defaults.json"))};
    StudioPreferences prefs{defaults};
    WorkspaceStore workspace{prefs, defaults};
    std::shared_ptr<PromptAnswers> prompts = std::make_shared<PromptAnswers>();
    std::shared_ptr<DialogsImpl> previousDialogs;
    QString repo;
    QString remote;
    QByteArray savedPath;
};

TEST_F(WorkspaceGitTest, RefreshReadsTheRepositoryAndDiffsOpenInTabs)
{
    ASSERT_TRUE(writeTestFile(repo + "/a.txt", "one\ntwo\n"));
    ASSERT_TRUE(writeTestFile(repo + "/it's new.txt", "fresh\n"));
    QCoro::waitFor(workspace.refreshGit());
    EXPECT_EQ(workspace.gitBranch(), "main");
    EXPECT_EQ(workspace.gitUpstream(), "origin/main");
    EXPECT_EQ(workspace.gitFiles().size(), 2);
    EXPECT_EQ(workspace.gitAdditions(), 1);

    QCoro::waitFor(workspace.openDiff("a.txt"));
    QCoro::waitFor(workspace.openDiff("a.txt"));
    ASSERT_EQ(workspace.tabs().size(), 2);
    EXPECT_EQ(workspace.activeTab()->id, workspace.tabs().last().id);
    EXPECT_TRUE(workspace.activeTab()->text.contains("+two"));
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::changes);

    QCoro::waitFor(workspace.toggleStage("it's new.txt", false));
    EXPECT_TRUE(git(repo, {"diff", "--cached", "--name-only"}).contains("it's new.txt"));
    QCoro::waitFor(workspace.toggleStage("it's new.txt", true));
    EXPECT_FALSE(git(repo, {"diff", "--cached", "--name-only"}).contains("it's new.txt"));

    // An untracked file is discarded as new: it is deleted.
    const auto untracked = std::find_if(workspace.gitFiles().cbegin(), workspace.gitFiles().cend(),
                                        [](const GitFileStatus& f) { return f.path.contains("new"); });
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
    EXPECT_TRUE(workspace.gitLastMessage().contains("[exit 1]")) << workspace.gitLastMessage().toStdString();

    // Commit and push.
    ASSERT_TRUE(writeTestFile(repo + "/b.txt", "b\n"));
    workspace.setGitCommitAction(GitCommitAction::commitPush);
    workspace.setGitCommitMessage("add b");
    QCoro::waitFor(workspace.performGitCommitAction());
    EXPECT_EQ(git(remote, {"log", "-1", "--format=%s", "main"}).trimmed(), "add b");

    // A pull request is opened without a push.
    ASSERT_TRUE(writeTestFile(repo + "/c.txt", "c\n"));
    workspace.setGitCommitAction(GitCommitAction::commitCreatePR);
    workspace.setGitCommitMessage("add c");
    QCoro::waitFor(workspace.performGitCommitAction());
    EXPECT_EQ(ghLog(), "gh pr create --title add c --body Created from DUZIVE\n");
    EXPECT_EQ(git(remote, {"log", "-1", "--format=%s", "main"}).trimmed(), "add b");
    EXPECT_TRUE(workspace.gitLastMessage().contains("c.txt\n\ncreated")) << workspace.gitLastMessage().toStdString();
}

TEST_F(WorkspaceGitTest, ANewBranchThatCannotBeMadeStopsBeforeAnythingIsStaged)
{
    ASSERT_TRUE(writeTestFile(repo + "/a.txt", "changed\n"));
    workspace.setGitCommitAction(GitCommitAction::createBranchCommitPush);
    workspace.setGitCommitMessage("work");
    prompts->answers = {std::nullopt};
    QCoro::waitFor(workspace.performGitCommitAction());
    EXPECT_EQ(workspace.gitCommitMessage(), "work");
    EXPECT_TRUE(git(repo, {"diff", "--cached", "--name-only"}).isEmpty());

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

TEST_F(WorkspaceGitTest, WithoutARepositoryTheStateIsTheDefault)
{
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
