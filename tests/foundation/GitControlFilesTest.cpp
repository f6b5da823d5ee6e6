/*
 * Lays out repositories on disk and checks which of their paths count as git control files, first
 * by path, then by listing them for a folder, and last through the gates that must refuse to
 * change them. The fixture ties three shapes together: "App" is the main repository and also holds
 * a submodule's git folder, "Tree" is a worktree of it, and "Plain" has no repository at all.
 */
#include "foundation/DuziveInstallLayoutFixture.h"

#include "services/foundation/GitControlFiles.h"
#include "services/foundation/SafetyGate.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>
#include <QFile>

// A repository's configuration and hooks, found on real folders: a plain repository, a
// linked worktree whose ".git" is a "gitdir:" file, and a submodule's git folder.
class GitControlFilesTest : public DuziveInstallLayoutFixture {
protected:
    void SetUp() override
    {
        // Has to come first: it drops any loaded layout, so that the default projects folder is
        // the one filled below.
        DuziveInstallLayoutFixture::SetUp();
        projects = inHome("DUZIVE/Projects");
        for (const char* file : {"App/.git/config", "App/.git/HEAD", "App/.git/hooks/pre-commit",
                                 "App/.git/objects/ab/cdef", "App/.git/modules/lib/sub/HEAD",
                                 "App/.git/modules/lib/sub/config", "App/.git/worktrees/wt/HEAD",
                                 "App/.git/worktrees/wt/config.worktree", "App/src/main.c"})
            ASSERT_TRUE(writeTestFile(projects + u'/' + QLatin1String(file), "x\n"));
        // Relative to the folder it lies in: from App/.git/worktrees/wt two steps up lead to
        // App/.git, the folder shared by all worktrees.
        ASSERT_TRUE(writeTestFile(projects + "/App/.git/worktrees/wt/commondir", "../..\n"));
        // Relative to Tree, so it leads to App/.git/worktrees/wt in the project next door.
        ASSERT_TRUE(writeTestFile(projects + "/Tree/.git", "gitdir: ../App/.git/worktrees/wt\n"));
        ASSERT_TRUE(writeTestFile(projects + "/Plain/README.md", "x\n"));
    }
    QString at(const char* relative) const { return projects + u'/' + QLatin1String(relative); }
    QString projects;
};

TEST_F(GitControlFilesTest, ControlPathsAreTheGitEntryItsConfigAndHooks)
{
    // Several of the true rows name files that SetUp() never made, such as the post-checkout hook,
    // so the answer must not depend on the file being there. "config" and "hooks" count only below
    // a ".git" folder: App/src/config is an ordinary file.
    const struct {
        const char* path;
        bool control;
    } cases[] = {
        {"App/.git", true},
        {"App/.git/config", true},
        {"App/.git/config.worktree", true},
        {"App/.git/commondir", true},
        {"App/.git/hooks", true},
        {"App/.git/hooks/pre-commit", true},
        {"App/.git/modules/lib/sub/config", true},
        {"App/.git/modules/lib/sub/hooks/post-checkout", true},
        {"App/.git/worktrees/wt/gitdir", true},
        {"Tree/.git", true},
        {"App/.git/objects/ab/cdef", false},
        {"App/.git/index", false},
        {"App/.git/refs/heads/main", false},
        {"App/.github/workflows/ci.yml", false},
        {"App/.gitignore", false},
        {"App/src/config", false},
        {"App/hooks/pre-commit", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GitControlFiles::isControlPath(at(c.path)), c.control);
    }
    // However the path is written: through "..", or through a link to the project.
    ASSERT_TRUE(QFile::link(at("App"), at("AppLink")));
    EXPECT_TRUE(GitControlFiles::isControlPathAnyhow(at("App/src/../.git/config")));
    EXPECT_TRUE(GitControlFiles::isControlPathAnyhow(at("AppLink/.git/hooks/x")));
    // Neither the name nor the folder of this link gives it away; only following it to
    // App/.git/config does.
    ASSERT_TRUE(QFile::link(at("App/.git/config"), at("App/innocent.txt")));
    EXPECT_TRUE(GitControlFiles::isControlPathAnyhow(at("App/innocent.txt")));
}

TEST_F(GitControlFilesTest, EntriesOfARepositoryAWorktreeAndASubmodule)
{
    // The entries are compared as resolved paths, so expected paths go through the same
    // resolution; a link somewhere above the test home would otherwise make equal files look
    // different.
    const auto real = [](const QString& path) { return WorkspaceBoundaryGuard::realPath(path); };
    const QStringList app = GitControlFiles::controlEntries(at("App"));
    for (const char* expected : {"App/.git", "App/.git/config", "App/.git/hooks", "App/.git/modules/lib/sub/config"})
        EXPECT_TRUE(app.contains(real(at(expected)))) << expected;
    EXPECT_FALSE(app.contains(real(at("App/.git/objects"))));

    // The worktree's ".git" file, its git folder and the common folder's config and hooks.
    const QStringList tree = GitControlFiles::controlEntries(at("Tree"));
    for (const char* expected : {"Tree/.git", "App/.git/worktrees/wt", "App/.git/worktrees/wt/config.worktree",
                                 "App/.git/worktrees/wt/commondir", "App/.git/config", "App/.git/hooks"})
        EXPECT_TRUE(tree.contains(real(at(expected)))) << expected;

    EXPECT_TRUE(GitControlFiles::controlEntries(at("Plain")).isEmpty());
    // Climbs from the given folder to the one holding ".git"; for Plain there is none up to the
    // projects folder and the result is empty.
    EXPECT_EQ(GitControlFiles::workTreeHolding(at("App/src"), projects), at("App"));
    EXPECT_EQ(GitControlFiles::workTreeHolding(at("Plain"), projects), QString());
}

TEST_F(GitControlFilesTest, TheFileToolsRefuseThemAndLeaveTheRestOfTheRepository)
{
    // Comparing with this exact text shows that the refusal comes from the git rule and not from
    // some other check.
    const QString reason = GitControlFiles::reason();
    EXPECT_EQ(SafetyGate::assessWrite(at("App/.git/config")), (SafetyGate::Assessment{SafetyGate::Risk::High, reason, true}));
    EXPECT_EQ(SafetyGate::assessWrite(at("App/.git/hooks/post-merge")).reason, reason);
    EXPECT_EQ(SafetyGate::assessWrite(at("Tree/.git")).reason, reason);
    EXPECT_EQ(SafetyGate::assessDelete(at("App/.git")).reason, reason);
    EXPECT_TRUE(SafetyGate::gateVaultTransfer(at("Plain/README.md"), at("App/.git/config"), false));
    // The last argument tells a move (true) from a copy (false). A move takes the source away, so
    // here the source is refused although the destination is harmless; in the call above it is the
    // destination that is refused.
    EXPECT_TRUE(SafetyGate::gateVaultTransfer(at("App/.git"), at("Plain/old-git"), true));
    EXPECT_TRUE(WorkspaceBoundaryGuard::blockWriteMessage(at("App/.git/config")).contains("Protected git configuration"));
    // Copying the configuration away reads it only; the work tree is the agent's.
    EXPECT_FALSE(SafetyGate::gateVaultTransfer(at("App/.git/config"), at("Plain/config-copy"), false));
    EXPECT_FALSE(SafetyGate::assessWrite(at("App/src/main.c")).blocked);
    EXPECT_FALSE(SafetyGate::assessWrite(at("App/.gitignore")).blocked);
}
