/*
 * Gives workspace tests a real git repository with one pushed commit, a gh script that logs its
 * calls, and prompts answered from a queue. SetUp() builds the repository and the script, puts the
 * script's folder first on PATH, then opens the repository and waits for the store to load it. A
 * test queues answers, drives the store and reads the recorded titles or the log. PATH and the
 * installed dialogs belong to the whole process, so TearDown() puts both back.
 */
#pragma once

#include "support/AnsweringDialogs.h"
#include "support/EventLoopWait.h"
#include "support/InstalledStudioFixture.h"
#include "support/QuietProjectDocs.h"

#include "platform/Dialogs.h"
#include "platform/UserDefaults.h"
#include "services/foundation/StudioPreferences.h"
#include "services/workspace/WorkspaceStore.h"

#include <QFile>
#include <QProcess>
#include <QUrl>
#include <deque>

// Answers the one-line prompts from a queue (none: Cancel) and records their titles.
class PromptAnswers final : public AnsweringDialogs {
public:
    std::optional<QString> textInput(const QString& title, const QString&, const QString& value) override
    {
        // Keeps the first 7 characters of the preset value: title "Rename" with value "feature/x"
        // is recorded as "Rename [feature]". Prompts that end up cancelled are recorded too.
        asked.append(title + QStringLiteral(" [") + value.left(7) + u']');
        if (answers.empty())
            return std::nullopt;
        // A queued nullopt cancels just this prompt and leaves the later answers in place.
        std::optional<QString> next = answers.front();
        answers.pop_front();
        return next;
    }
    std::deque<std::optional<QString>> answers;
    QStringList asked;
};

// A repository in the install's projects folder with a bare remote, opened in a
// workspace store, and a "gh" on PATH that records its arguments, each in brackets.
class WorkspaceRepoFixture : public InstalledStudioFixture {
protected:
    // Opening the repository would write its documentation into the tree the tests inspect.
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
        // A commit needs an identity; setting it in the repository makes the fixture independent
        // of the machine's git configuration.
        git(repo, {"config", "user.email", "t@example.com"});
        git(repo, {"config", "user.name", "Tester"});
        git(repo, {"remote", "add", "origin", remote});
        ASSERT_TRUE(writeTestFile(repo + "/a.txt", "one\n"));
        git(repo, {"add", "-A"});
        git(repo, {"commit", "-q", "-m", "first"});
        // The -u makes origin/main the upstream of main, which the wait at the end of SetUp()
        // depends on.
        git(repo, {"push", "-q", "-u", "origin", "main"});

        const QString bin = testHome.path(QStringLiteral("bin"));
        // A call such as "gh pr create" appends the line "[pr][create]" to the log, so arguments
        // containing spaces stay distinguishable.
        ASSERT_TRUE(writeTestFile(bin + "/gh", QStringLiteral("#!/bin/sh\n{ for a in \"$@\"; do printf '[%s]' \"$a\"; done; echo; } >> '%1/gh.log'\necho created\n")
                                                   .arg(testHome.root())
                                                   .toUtf8()));
        // Without the execute bit the PATH search would pass over the script and could run an
        // installed gh.
        QFile::setPermissions(bin + "/gh", QFile::permissions(bin + "/gh") | QFileDevice::ExeOwner);
        savedPath = qgetenv("PATH");
        // The old PATH stays behind the new folder, so git is still found.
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
        // Checks that git ran to its end within 30 seconds; a failing exit code shows only in the
        // returned text.
        EXPECT_TRUE(process.waitForFinished(30'000));
        return QString::fromUtf8(process.readAll());
    }
    QString ghLog() const
    {
        // The script creates the log on its first call, so an empty result means that gh has not
        // run.
        QFile file(testHome.path(QStringLiteral("gh.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Members are built in the order declared: the preferences take the defaults, and the store
    // takes both.
    UserDefaults defaults{testHome.path(QStringLiteral("workspace-defaults.json"))};
    StudioPreferences prefs{defaults};
    WorkspaceStore workspace{prefs, defaults};
    std::shared_ptr<PromptAnswers> prompts = std::make_shared<PromptAnswers>();
    std::shared_ptr<DialogsImpl> previousDialogs;
    QString repo;
    QString remote;
    QByteArray savedPath;
};
