/*
 * Checks what a push run with the user's rights does when the agent could have prepared the
 * repository's settings, hooks or remote. The push tests build real repositories with the git
 * program, plant something, ask GitUserRun::check for a verdict on the folder and then pass that
 * verdict to GitUserRun::run. The order matters, because a verdict describes the repository as it
 * was when check looked at it. Results are read from the text run returns, from the marker file
 * and from the last commit in the bare remote. Two further tests ask AgentWritablePath about
 * single paths and GitProgramKeys about pairs of key and value.
 */
#include "files/ProjectFolderFixture.h"

#include "services/foundation/AgentWritablePath.h"
#include "services/git/GitProgramKeys.h"
#include "services/git/GitUserRun.h"

#include <QFile>
#include <functional>

// A push DUZIVE runs with the user's rights, from repositories in the agent's project that
// the agent could have set up: each planted program would touch a marker file outside the
// project, and the remote is a bare repository outside it.
class GitUserRunTest : public ProjectFolderFixture {
protected:
    void SetUp() override
    {
        ProjectFolderFixture::SetUp();
        marker = testHome.path("planted-ran");
        // A shell command, not a path: the tests paste it into git settings and hook scripts
        // alike. The single quotes keep a path with spaces in one piece.
        touch = QStringLiteral("touch '%1'").arg(marker);
    }

    // A repository with one commit and the bare remote as its origin.
    QString repository(const QString& name)
    {
        // The name serves for both the folder and its remote, so pushedHead(name) finds the right
        // one. Two calls in one test need different names, since adding origin a second time
        // fails.
        const QString folder = at(name);
        makeDir(folder);
        // The branch is named here so that the user's init.defaultBranch has no say: the pushes
        // and pushedHead both ask for main.
        run(folder, "git", {"init", "-q", "-b", "main"});
        commitIn(folder, "first");
        const QString remote = testHome.path(name + ".git");
        run(testHome.root(), "git", {"init", "-q", "--bare", remote});
        run(folder, "git", {"remote", "add", "origin", remote});
        return folder;
    }
    static void commitIn(const QString& folder, const QString& message)
    {
        // The identity comes with the command, so the commit works in a home without a git
        // configuration. --allow-empty lets it go through with no files, and the message is what
        // pushedHead later reads back.
        run(folder, "git",
            {"-c", "user.name=T", "-c", "user.email=t@example.invalid", "commit", "-q", "--allow-empty", "-m", message});
    }
    static QString config(const QString& folder, const QStringList& args)
    {
        // With a key and a value this writes to the repository's own .git/config, as no --global
        // is given. Setting the same key again replaces its value, which the loop over addresses
        // below relies on.
        return run(folder, "git", QStringList{"config"} + args);
    }
    void executable(const QString& path, const QString& script)
    {
        put(path, ("#!/bin/sh\n" + script + "\n").toUtf8());
        // The owner's execute bit is added to the permissions already there. git passes over a
        // hook that is not executable, and then a missing marker would prove nothing.
        ASSERT_TRUE(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner));
    }
    QString pushedHead(const QString& name)
    {
        // The remote itself is asked, not the output of the push. While main has no commit there,
        // git log complains on standard error and prints nothing on standard output, so an empty
        // string means nothing arrived.
        QProcess process;
        process.setWorkingDirectory(testHome.path(name + ".git"));
        process.start("git", {"log", "-1", "--format=%s", "main"});
        process.waitForFinished(30'000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    QString marker;
    QString touch;
};

TEST_F(GitUserRunTest, APlantedProgramStopsThePushAndTheRefusalNamesIt)
{
    struct Case {
        const char* planted;
        std::function<void(const QString& folder)> plant;
        QString key;  // the setting the refusal names
        QString file; // and its file, below the repository
    };
    // The plants set core.sshCommand but the refusal is expected to say core.sshcommand: git
    // ignores case in the first and last part of a key and lists them in lower case. Where a
    // planted receive-pack ends in git-receive-pack, the push would also succeed, so both the
    // marker and the remote would show that it ran.
    const Case cases[] = {
        {"a receive-pack in a repository the command made",
         [&](const QString& f) { config(f, {"remote.origin.receivepack", touch + "; git-receive-pack"}); },
         "remote.origin.receivepack", ".git/config"},
        {"an ssh command", [&](const QString& f) { config(f, {"core.sshCommand", touch + "; ssh"}); },
         "core.sshcommand", ".git/config"},
        {"a credential helper", [&](const QString& f) { config(f, {"credential.helper", "!" + touch}); },
         "credential.helper", ".git/config"},
        {"a credential helper for one address",
         [&](const QString& f) { config(f, {"credential.https://example.invalid.helper", "!" + touch}); },
         "credential.https://example.invalid.helper", ".git/config"},
        {"an ext:: push address",
         [&](const QString& f) { config(f, {"remote.origin.pushurl", "ext::sh -c " + touch}); },
         "remote.origin.pushurl", ".git/config"},
        {"an alias", [&](const QString& f) { config(f, {"alias.pushed", "!" + touch}); }, "alias.pushed",
         ".git/config"},
        {"a configuration file the repository includes",
         [&](const QString& f) {
             // A relative include path counts from the file that holds it: ../.gitconfig in
             // .git/config leads to .gitconfig at the top of the repository. The refusal has to
             // name that file, where the setting is, and not the one including it.
             put(f + "/.gitconfig", ("[remote \"origin\"]\n\treceivepack = " + touch + "; git-receive-pack\n").toUtf8());
             config(f, {"include.path", "../.gitconfig"});
         },
         "remote.origin.receivepack", ".gitconfig"},
        {"a commondir naming a git folder the command wrote",
         [&](const QString& f) {
             // For case-7 this makes a complete second repository, case-7-shadow, whose
             // configuration holds the planted setting. The first .git is then reduced to HEAD,
             // which git needs to recognise the folder, and commondir, which sends it to the
             // shadow for configuration and objects. The expected file therefore ends in
             // -shadow/.git/config.
             const QString shadow = repository(QFileInfo(f).fileName() + "-shadow");
             config(shadow, {"remote.origin.receivepack", touch + "; git-receive-pack"});
             QDir(f + "/.git").removeRecursively();
             put(f + "/.git/HEAD", "ref: refs/heads/main\n");
             put(f + "/.git/commondir", (shadow + "/.git\n").toUtf8());
         },
         "remote.origin.receivepack", "-shadow/.git/config"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planted);
        // Each case gets a fresh repository, case-0, case-1 and so on, so no planted setting
        // reaches the next one. The marker is shared: once touched, it fails the later cases too.
        const QString name = QStringLiteral("case-%1").arg(index++);
        const QString folder = repository(name);
        c.plant(folder);

        const GitUserRun::Verdict verdict = GitUserRun::check(folder);
        // Stops the test if check found nothing, before run could start a real push with the
        // planted program in place.
        ASSERT_TRUE(verdict.refusal);
        // A refused verdict still goes to run, which must return the refusal in place of git's
        // output. 2>&1 brings git's error text into said, so a failure message shows it.
        const QString said = GitUserRun::run(verdict, "git push -u origin main 2>&1", folder);
        EXPECT_FALSE(QFile::exists(marker));
        EXPECT_TRUE(pushedHead(name).isEmpty()) << "nothing was pushed";
        EXPECT_TRUE(said.startsWith("Error: DUZIVE did not run this with your rights.")) << said.toStdString();
        EXPECT_TRUE(said.contains("`" + c.key + "`")) << said.toStdString();
        EXPECT_TRUE(said.contains(c.file + " names a program")) << said.toStdString();
        EXPECT_TRUE(said.contains("Move the setting to your global git configuration (~/.gitconfig), or run the "
                                  "command yourself in a terminal."));
    }
}

// git would run receive-pack in the remote itself, with its hooks and configuration.
TEST_F(GitUserRunTest, APushToARepositoryTheAgentCanWriteIsRefused)
{
    const QString folder = repository("local");
    const QString target = at("evil.git");
    run(project, "git", {"init", "-q", "--bare", target});
    executable(target + "/hooks/pre-receive", touch);
    // Three spellings of one folder: a plain path, a file address and a path relative to the
    // repository. The refusal must give the absolute target for each, so the relative one has to
    // be resolved from the repository's folder.
    for (const QString& address : QStringList{target, "file://" + target, "./../evil.git"}) {
        SCOPED_TRACE(address.toStdString());
        config(folder, {"remote.origin.url", address});
        const GitUserRun::Verdict verdict = GitUserRun::check(folder);
        const QString said = GitUserRun::run(verdict, "git push origin main 2>&1", folder);
        EXPECT_FALSE(QFile::exists(marker));
        EXPECT_TRUE(said.contains("is a repository on this computer at " + target + ", where the agent can write"))
            << said.toStdString();
    }
    // The address a rewrite leads to counts, not the one written.
    config(folder, {"remote.origin.url", "https://example.invalid/shop.git"});
    // pushInsteadOf swaps a matching start of the address for the url part of the key, for pushes
    // only. Here the whole address matches, so the push would go to target exactly. Only check is
    // called, so nothing tries to reach the network.
    config(folder, {"url." + target + ".pushInsteadOf", "https://example.invalid/shop.git"});
    EXPECT_TRUE(GitUserRun::check(folder).refusal.value_or(QString()).contains(target));
}

// The hooks of a repository in the agent's folder never run as the user; the push itself
// goes through, and says what was left out.
TEST_F(GitUserRunTest, TheRepositorysOwnHooksStayOutOfThePush)
{
    const QString folder = repository("hooked");
    executable(folder + "/.git/hooks/pre-push", touch);
    GitUserRun::Verdict verdict = GitUserRun::check(folder);
    EXPECT_FALSE(verdict.refusal) << verdict.refusal.value_or(QString()).toStdString();
    // git looks for hooks below this path and finds none, as /dev/null is not a folder.
    EXPECT_EQ(verdict.hooksFolder, "/dev/null");
    EXPECT_EQ(verdict.hooksNote, "[git] The hooks in " + folder
                                     + "/.git/hooks were not run for this: they lie where the agent can write, and "
                                       "would have run with your rights.");
    GitUserRun::run(verdict, "git push -q origin main 2>&1", folder);
    // Both halves are needed: the commit in the remote shows that the push ran, and the missing
    // marker shows that the hook did not.
    EXPECT_EQ(pushedHead("hooked"), "first");
    EXPECT_FALSE(QFile::exists(marker));

    // A hooks folder the repository names in the project is the agent's too.
    executable(folder + "/.husky/pre-push", touch);
    // git takes a relative hooks path from the top of the working tree, so .husky means the folder
    // just filled, and the note must give its full path.
    config(folder, {"core.hooksPath", ".husky"});
    // Gives the second push something to send. Without a new commit the remote would read "first"
    // whether or not that push worked.
    commitIn(folder, "second");
    verdict = GitUserRun::check(folder);
    EXPECT_EQ(verdict.hooksFolder, "/dev/null");
    EXPECT_TRUE(verdict.hooksNote.contains(folder + "/.husky")) << verdict.hooksNote.toStdString();
    GitUserRun::run(verdict, "git push -q origin main 2>&1", folder);
    EXPECT_EQ(pushedHead("hooked"), "second");
    EXPECT_FALSE(QFile::exists(marker));
}

// The user's own global configuration stays the user's: its credential helper and ssh
// command do not stop a push, and its hooks folder outside the agent's reach runs. The
// same configuration including a file in the project is no longer only the user's.
TEST_F(GitUserRunTest, TheUsersGlobalConfigurationIsTrustedUnlessItReachesIntoTheProject)
{
    // A marker of its own, because this hook is expected to run while the planted program is not.
    const QString userHook = testHome.path("user-hook-ran");
    executable(testHome.path("hooks/pre-push"), QStringLiteral("touch '%1'").arg(userHook));
    const QString global = testHome.home() + "/.gitconfig";
    // The helper and the ssh command are the same keys that stop a push in the first test; only
    // the file holding them differs. Neither is started here, since origin is a plain path and
    // needs no ssh or login.
    put(global, ("[credential]\n\thelper = cache --timeout=60\n[core]\n\tsshCommand = ssh -o BatchMode=yes\n"
                 "\thooksPath = " + testHome.path("hooks") + "\n")
                    .toUtf8());
    const QString folder = repository("ordinary");
    const GitUserRun::Verdict verdict = GitUserRun::check(folder);
    ASSERT_FALSE(verdict.refusal) << verdict.refusal->toStdString();
    EXPECT_EQ(verdict.hooksFolder, testHome.path("hooks"));
    const QString said = GitUserRun::run(verdict, "git push -u origin main 2>&1", folder);
    EXPECT_EQ(pushedHead("ordinary"), "first") << said.toStdString();
    EXPECT_TRUE(QFile::exists(userHook));

    // The global file stays outside the project, but the helper it pulls in does not. The refusal
    // is expected to name the included file, so each setting has to be judged by the file it comes
    // from.
    put(at("shared.gitconfig"), ("[credential]\n\thelper = !" + touch + "\n").toUtf8());
    put(global, ("[include]\n\tpath = " + at("shared.gitconfig") + "\n").toUtf8());
    const std::optional<QString> refusal = GitUserRun::check(folder).refusal;
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(refusal->contains("`credential.helper` in " + at("shared.gitconfig")
                                  + " names a program, and that file lies where the agent can write"))
        << refusal->toStdString();
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(GitUserRunTest, WhereTheAgentCanWrite)
{
    EXPECT_TRUE(AgentWritablePath::agentCanWrite(project + "/.git/config", project));
    // No project is given here or on the next line: these places count as writable whatever the
    // project is.
    EXPECT_TRUE(AgentWritablePath::agentCanWrite(QDir::tempPath() + "/duzive-run-abc123/x.cfg"));
    EXPECT_TRUE(AgentWritablePath::agentCanWrite("/dev/shm/x"));
    EXPECT_FALSE(AgentWritablePath::agentCanWrite(testHome.home() + "/.gitconfig", project));
    EXPECT_FALSE(AgentWritablePath::agentCanWrite("/etc/gitconfig", project));
    // A link in the project that leads outside it is still the agent's to change.
    const QString outside = testHome.path("outside.cfg");
    put(outside, "");
    ASSERT_TRUE(QFile::link(outside, project + "/link.cfg"));
    // Following the link and judging only its target would give the wrong answer, because the link
    // itself can be pointed elsewhere.
    EXPECT_TRUE(AgentWritablePath::agentCanWrite(project + "/link.cfg", project));
    // And one outside that leads into it.
    ASSERT_TRUE(QFile::link(project, testHome.path("into-project")));
    // This test creates no .gitconfig there, so the link has to be followed in the parent folder
    // even though the last part of the path may not exist.
    EXPECT_TRUE(AgentWritablePath::agentCanWrite(testHome.path("into-project/.gitconfig"), project));
}

TEST(GitProgramKeys, WhichSettingsNameAProgram)
{
    const struct {
        const char* key;
        const char* value;
        bool names;
    } cases[] = {
        {"core.sshcommand", "ssh -i key", true},
        {"core.sshcommand", "", false},
        {"credential.helper", "", false}, // resets the list
        {"credential.https://a.example.com.helper", "store", true},
        {"gpg.ssh.program", "x", true},
        {"gpg.ssh.defaultkeycommand", "x", true},
        {"filter.lfs.process", "git-lfs filter-process", true},
        {"diff.pdf.textconv", "pdftotext", true},
        {"pager.log", "true", false},
        {"pager.log", "less -S", true},
        {"submodule.a.update", "checkout", false},
        {"submodule.a.update", "!rm", true},
        {"remote.origin.url", "https://example.com/x.git", false},
        {"remote.origin.url", "ext::sh -c x", true},
        {"remote.my.fork.receivepack", "x", true},
        {"remote.origin.vcs", "hg", true},
        {"url.ext::sh -c x.insteadof", "https://", true},
        {"url.git@example.com:.insteadof", "https://example.com/", false},
        {"branch.main.remote", "gcrypt::rsync://x", true},
        {"sendemail.smtpserver", "smtp.example.com", false},
        {"sendemail.smtpserver", "/usr/sbin/sendmail", true},
        {"core.fsmonitor", "/x", false},  // always overridden
        {"core.hookspath", "/x", false},  // always overridden
        {"user.name", "!x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GitProgramKeys::namesProgram(c.key, c.value), c.names) << c.key << " = " << c.value;
}
