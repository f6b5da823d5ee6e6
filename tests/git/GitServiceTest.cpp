/*
 * Drives GitService against real repositories created with the git command, so the expected rows,
 * counts and branch names come from git's actual behaviour. The fixture commits three files before
 * each test; the tests then edit, stage or add files and compare what the service reports or
 * discards. The last test needs no repository: it swaps the installed dialogs for a scripted one
 * and puts the earlier ones back.
 */
#include "files/ProjectFolderFixture.h"

#include "services/git/GitService.h"

#include <algorithm>

// A real repository with a bare repository as its remote.
class GitServiceTest : public ProjectFolderFixture {
protected:
    void SetUp() override
    {
        ProjectFolderFixture::SetUp();
        repo = at("repo");
        makeDir(repo);
        // Naming the branch here keeps the tests independent of the default branch configured on
        // the machine.
        git({"init", "-q", "-b", "main"});
        put(repo + "/tracked.txt", "one\ntwo\nthree\n");
        put(repo + "/both.txt", "a\nb\n");
        // The length is given because the data starts with a zero byte, which would end a plain C
        // string at once: 3 control bytes and 6 letters make 9. The zero byte is also what makes
        // git treat the file as binary.
        put(repo + "/bin.dat", QByteArray("\0\1\2binary", 9));
        git({"add", "."});
        commit("first");
    }

    QString git(const QStringList& args) { return run(repo, "git", args); }
    void commit(const QString& message)
    {
        // The identity is passed with the command, so committing works on a machine where git has
        // no user configured.
        git({"-c", "user.name=Test", "-c", "user.email=test@example.invalid", "commit", "-q", "-m", message});
    }

    // Returns a pointer into the caller's list, valid only while that list lives unchanged, or
    // null when no row has the path. The tests assert it before using it.
    static const GitFileStatus* row(const QList<GitFileStatus>& rows, const QString& path)
    {
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const GitFileStatus& r) { return r.path == path; });
        return found == rows.end() ? nullptr : &*found;
    }

    QString repo;
};

TEST_F(GitServiceTest, CleanRepositoryAndUpstream)
{
    EXPECT_TRUE(GitService::status(repo).isEmpty());
    EXPECT_EQ(GitService::diffStats(repo), (GitService::LineCounts{0, 0}));
    EXPECT_EQ(GitService::currentBranch(repo), "main");
    EXPECT_EQ(GitService::upstreamBranch(repo), std::nullopt);

    run(project, "git", {"init", "-q", "--bare", "-b", "main", "remote.git"});
    git({"remote", "add", "origin", at("remote.git")});
    // The -u option records the upstream of main. Adding the remote and pushing without it would
    // leave the upstream empty.
    git({"push", "-q", "-u", "origin", "main"});
    EXPECT_EQ(GitService::upstreamBranch(repo), "origin/main");

    git({"checkout", "-q", "-b", "feature/x"});
    EXPECT_EQ(GitService::currentBranch(repo), "feature/x");
    // An upstream belongs to one branch, so the new branch has none although it starts from main.
    EXPECT_EQ(GitService::upstreamBranch(repo), std::nullopt);
}

TEST_F(GitServiceTest, OutsideARepository)
{
    const QString plain = at("plain");
    makeDir(plain);
    // There is no branch to read here, so "main" is a fallback. The name alone does not prove that
    // a folder is a repository.
    EXPECT_EQ(GitService::currentBranch(plain), "main");
    EXPECT_EQ(GitService::upstreamBranch(plain), std::nullopt);
    EXPECT_EQ(GitService::diffStats(plain), (GitService::LineCounts{0, 0}));
}

TEST_F(GitServiceTest, RowsAndCounts)
{
    put(repo + "/tracked.txt", "one\nTWO\nthree\nfour\n");        // work tree only: +2 -1
    put(repo + "/both.txt", "a\nb\nc\n");                          // staged +1 ...
    git({"add", "both.txt"});
    put(repo + "/both.txt", "a\nb\nc\nd\ne\n");                    // ... then +2 more unstaged
    put(repo + "/bin.dat", QByteArray("\0\1\2changed", 10));     // binary: counts nothing
    put(repo + "/it's new.txt", "x\ny\nz\n");                      // untracked, a quote in its name

    const QList<GitFileStatus> rows = GitService::status(repo);
    // both.txt is changed in the index and in the work tree but takes one row, which gives four
    // rows for four files.
    ASSERT_EQ(rows.size(), 4);

    const GitFileStatus* tracked = row(rows, "tracked.txt");
    ASSERT_TRUE(tracked);
    EXPECT_EQ(tracked->id, "tracked.txt");
    EXPECT_EQ(tracked->status, "M");
    // An unchanged side is an empty string, not the space that git prints in its short status.
    EXPECT_EQ(tracked->indexStatus, "");
    EXPECT_EQ(tracked->workTreeStatus, "M");
    // Replacing "two" by "TWO" counts as one addition and one deletion, and the new line "four" as
    // another addition.
    EXPECT_EQ(std::pair(tracked->additions, tracked->deletions), std::pair(2, 1));

    const GitFileStatus* both = row(rows, "both.txt");
    ASSERT_TRUE(both);
    EXPECT_EQ(both->status, "MM");
    EXPECT_EQ(both->indexStatus, "M");
    // HEAD against the work tree (+3) plus HEAD against the index (+1).
    EXPECT_EQ(std::pair(both->additions, both->deletions), std::pair(4, 0));

    const GitFileStatus* binary = row(rows, "bin.dat");
    ASSERT_TRUE(binary);
    EXPECT_EQ(std::pair(binary->additions, binary->deletions), std::pair(0, 0));

    // Git quotes a name with a quote in it; the row keeps git's spelling.
    const auto untracked = std::find_if(rows.begin(), rows.end(), [](const GitFileStatus& r) { return r.status == "??"; });
    ASSERT_NE(untracked, rows.end());
    EXPECT_EQ(untracked->indexStatus, "?");
    EXPECT_EQ(untracked->workTreeStatus, "?");
    EXPECT_EQ(untracked->path, "\"it's new.txt\"");
    // Git's diff has no numbers for an untracked file; the three lines of its content count as
    // additions.
    EXPECT_EQ(untracked->additions, 3);

    // tracked.txt gives 2 and both.txt gives 3 + 1, as in their rows. The 3 lines of the untracked
    // file are in its row but not in this total.
    EXPECT_EQ(GitService::diffStats(repo), (GitService::LineCounts{2 + 3 + 1, 1}));
}

TEST_F(GitServiceTest, DiscardTrackedAndUntracked)
{
    put(repo + "/tracked.txt", "changed\n");
    put(repo + "/new file.txt", "n\n");
    // The last argument says whether the file is untracked, and nullopt means success. A tracked
    // file gets its committed content back.
    EXPECT_EQ(GitService::discard("tracked.txt", repo, false), std::nullopt);
    EXPECT_EQ(readFile(repo + "/tracked.txt"), "one\ntwo\nthree\n");
    // The panel hands back the path as the row holds it: quoted by git.
    const QList<GitFileStatus> rows = GitService::status(repo);
    const GitFileStatus* added = row(rows, "\"new file.txt\"");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->additions, 1);
    // The quotes are git's spelling and not part of the file name, so discard has to undo them to
    // find the file on disk.
    EXPECT_EQ(GitService::discard(added->path, repo, true), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(repo + "/new file.txt"));
    EXPECT_TRUE(GitService::status(repo).isEmpty());
}

TEST_F(GitServiceTest, DiscardingAnUntrackedFileOutsideTheWorkspaceIsRefused)
{
    const QString outside = testHome.path("outside");
    makeDir(outside);
    put(outside + "/keep.txt", "k");
    const auto refusal = GitService::discard("keep.txt", outside, true);
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(refusal->startsWith(QStringLiteral("❌ Safety gate: "))) << refusal->toStdString();
    // Reads the file back, since a refusal text alone would not show that the file survived.
    EXPECT_EQ(readFile(outside + "/keep.txt"), "k");
    // A name that climbs out of the root is judged where it lands.
    EXPECT_TRUE(GitService::discard("../../../outside/keep.txt", repo, true));
    EXPECT_EQ(readFile(outside + "/keep.txt"), "k");
}

namespace {

// Answers the one-line question from a script and records what was asked.
class TextAnswers final : public AnsweringDialogs {
public:
    explicit TextAnswers(std::optional<QString> answer) : m_answer(std::move(answer)) {}
    void alert(const QString&, const QString&) override {}
    bool question(const QString&, const QString&, const QString&, const QString&) override { return false; }
    std::optional<QString> openFolder(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> openFile(const QString&, const QString&, const QStringList&) override { return {}; }
    std::optional<QString> textInput(const QString& title, const QString& message, const QString& value) override
    {
        // Each question replaces the record, so it holds the title, message and preset value of
        // the latest one.
        asked = QStringList{title, message, value};
        return m_answer;
    }
    QStringList asked;

private:
    std::optional<QString> m_answer;
};

} // namespace

TEST(GitServicePrompt, AnswersAreTrimmedAndBlankIsNone)
{
    // The installed dialogs are global and are put back at the end. The checks in the loop are
    // EXPECTs, which do not return early, so a failed case still reaches that line.
    const auto previous = Dialogs::installed();
    const struct {
        std::optional<QString> typed;
        std::optional<QString> result;
    } cases[] = {
        {QStringLiteral("  Fix the build \n"), QStringLiteral("Fix the build")},
        {QStringLiteral("   "), std::nullopt},
        {std::nullopt, std::nullopt}, // Cancel
    };
    for (const auto& c : cases) {
        // The test keeps its own shared pointer, so it can still read the recorded question after
        // handing the object over.
        auto answers = std::make_shared<TextAnswers>(c.typed);
        Dialogs::install(answers);
        EXPECT_EQ(GitService::promptText("Commit", "Message for the commit", "WIP"), c.result);
        EXPECT_EQ(answers->asked, (QStringList{"Commit", "Message for the commit", "WIP"}));
    }
    Dialogs::install(previous);
}
