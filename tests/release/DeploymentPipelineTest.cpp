#include "services/release/DeploymentPipeline.h"

#include "ReleaseCheckoutsFixture.h"
#include "platform/NotificationHub.h"
#include "platform/SecretStore.h"
#include "services/release/E2EOrchestrator.h"
#include "support/EventLoopWait.h"
#include "tools/EnvironmentScope.h"
#include "tools/LocalSshAccount.h"
#include "tools/LocalSshServer.h"
#include "tools/TerminalEventRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using DeploymentPipeline::Platform;

// The verdict needs a sign of success, either a "PASS:" line or the summary line, and no "FAIL:"
// line. The fourth case has the summary and one failure and is refused; text with neither sign,
// and empty output, count as failed too.
TEST(DeploymentPipeline, SmokeVerdictReadsItsLines)
{
    const std::pair<const char*, bool> cases[] = {
        {"PASS: routes\nPASS: plans\n", true},
        {"PASS: routes\nFAIL: plans\n", false},
        {"All orchestration checks passed\n", true},
        {"All orchestration checks passed\nFAIL: one\n", false},
        {"ran 3 checks\n", false},
        {"", false},
    };
    for (const auto& [output, verdict] : cases)
        EXPECT_EQ(DeploymentPipeline::smokeVerdict(QString::fromUtf8(output)), verdict) << output;
}

// Release runs with the test home's "bin" first on PATH, where a test puts its stand-ins.
class ReleasePipelineFixture : public ReleaseCheckoutsFixture {
protected:
    QString bin() const { return testHome.path("bin"); }

    // The packaging step of this checkout (make_dmg.sh as it is), in the source checkout,
    // over a build folder whose package target a stand-in cmake makes as the real one lays
    // it out: DuziveInstaller-9.8.7-linux.tar.gz with the installer and the program.
    void usePackagingStepOfThisCheckout() const
    {
        // A failed ASSERT in this helper leaves only the helper, not the calling test, so the test
        // goes on and fails later with a less direct message.
        for (const QString file : {"make_dmg.sh", "scripts/ccache-env.sh"}) {
            // QFile::copy refuses to overwrite, so a file already at the target has to go first.
            // The result is not checked because the file is usually absent.
            QFile::remove(source() + "/" + file);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(source() + "/" + file).path()));
            ASSERT_TRUE(QFile::copy(QStringLiteral(DUZIVE_CHECKOUT_DIR "/") + file, source() + "/" + file)) << file.toStdString();
        }
        ASSERT_TRUE(writeTestFile(source() + "/build/build.ninja", ""));
        // Called as "cmake --build <folder> --target installer_package".
        script(bin() + "/cmake", "set -e\nstage=\"$2/stage\"\n"
                                 "mkdir -p \"$stage/DuziveInstaller.app/Payload/DUZIVE.app\"\n"
                                 "printf installer > \"$stage/DuziveInstaller.app/DuziveInstaller\"\n"
                                 "printf program > \"$stage/DuziveInstaller.app/Payload/DUZIVE.app/duzive\"\n"
                                 "tar czf \"$2/DuziveInstaller-9.8.7-linux.tar.gz\" -C \"$stage\" DuziveInstaller.app");
        // The shell picks a command from PATH only if it is executable, and script() sets no such
        // permission itself.
        ASSERT_TRUE(QFile::setPermissions(bin() + "/cmake", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // The expected bytes are read back from the build folder, because a compressed tar holds times
    // and owners and so has no fixed content to compare with.
    QByteArray builtArchive() const { return read(source() + "/build/DuziveInstaller-9.8.7-linux.tar.gz"); }

    // testHome belongs to a base class and is therefore constructed before this member, so its
    // path can be used here. As a member, the scope lasts for the whole test.
    EnvironmentScope path{"PATH", EnvironmentScope::pathWith(testHome.path("bin"))};
    // The packaging step's own folders, as a test build run by the smoke script passes
    // them on: empty, it takes those of the source checkout.
    EnvironmentScope buildDir{"DUZIVE_BUILD_DIR", ""};
    EnvironmentScope releasesDir{"DUZIVE_RELEASES_DIR", ""};
};

// Adds nothing to the fixture. It gives these tests a suite of their own beside ReleaseUploadTest,
// so they run without that class's SetUp and its need for sshd.
class DeploymentPipelineTest : public ReleasePipelineFixture {};

// A relative path in the line is resolved against the source checkout, and a note in parentheses
// after the path is dropped. Whatever doesn't lead to an installer that exists gives an empty
// string.
TEST_F(DeploymentPipelineTest, ThePackagingStepsLineNamesItsInstaller)
{
    ASSERT_TRUE(writeTestFile(source() + "/releases/DuziveInstaller-1.2.0-linux.tar.gz", "archive"));
    ASSERT_TRUE(writeTestFile(source() + "/releases/notes.txt", "notes"));
    // The folder name itself contains " (", so cutting the line at the first one would give
    // ".../builds". The path has to survive whole while the note behind it is still removed.
    const QString odd = testHome.path("builds (old)/DuziveInstaller-1.0-linux.tar.gz");
    ASSERT_TRUE(writeTestFile(odd, "archive"));
    const QString built = source() + "/releases/DuziveInstaller-1.2.0-linux.tar.gz";
    // The refused cases each break one rule: no path after the words, an existing file that isn't
    // an installer (notes.txt), and an existing installer on a line that begins with "echo"
    // instead of "DMG ready: ".
    const std::pair<QString, QString> cases[] = {
        {"[1/1] package\nDMG ready: releases/DuziveInstaller-1.2.0-linux.tar.gz (the installer archive of this "
         "platform)\n",
         built},
        {"DMG ready: " + built + "\n[exit 0]\n", built},
        {"DMG ready: " + odd + " (the installer archive of this platform)", odd},
        // The last such line counts: this one names no file that was built.
        {"DMG ready: " + built + "\nDMG ready: releases/DuziveInstaller-9.9.9-linux.tar.gz", ""},
        {"DMG ready", ""},
        {"DMG ready: releases/notes.txt", ""},
        {"echo DMG ready: releases/DuziveInstaller-1.2.0-linux.tar.gz", ""},
    };
    // Qt treats a null and an empty QString as equal, so "" here stands for either form of
    // "nothing found".
    for (const auto& [output, installer] : cases)
        EXPECT_EQ(DeploymentPipeline::reportedMacInstaller(output), installer) << output.toStdString();
}

// Follows one archive through the whole chain: the packaging step reports its name, buildMac puts
// it into Distribution under that name, and the upload passes through the web checkout.
TEST_F(DeploymentPipelineTest, MacBuildKeepsAndUploadsTheArchiveThePackagingStepReports)
{
    usePackagingStepOfThisCheckout();
    smokePrints("PASS: orchestration\n");
    // The image of an earlier packaging gives way to the build just made.
    ASSERT_TRUE(writeTestFile(source() + "/Distribution/DUZIVE.dmg", "old-image"));

    const DeploymentPipeline::BuildOutcome built = DeploymentPipeline::buildMac();
    ASSERT_TRUE(built.succeeded) << built.output.toStdString();
    EXPECT_TRUE(built.output.contains("DMG ready: releases/DuziveInstaller-9.8.7-linux.tar.gz")) << built.output.toStdString();
    // Comparing the complete list, hidden files included, proves two things at once: the old
    // DUZIVE.dmg is gone, and no temporary file of the copy is left.
    EXPECT_EQ(QDir(source() + "/Distribution").entryList(QDir::Files | QDir::Hidden),
              QStringList{"DuziveInstaller-9.8.7-linux.tar.gz"});
    EXPECT_EQ(read(source() + "/Distribution/DuziveInstaller-9.8.7-linux.tar.gz"), builtArchive());

    // A host with a space and a semicolon is refused, so the upload fails without any network. The
    // archive is still found in the web checkout below, which shows that this copy is made before
    // the transfer and outlives its failure.
    ReleaseCheckouts::deployHostSetting.set("bad host;");
    const QString upload = DeploymentPipeline::uploadToServer(Platform::mac);
    EXPECT_TRUE(upload.startsWith("❌ Upload failed: DuziveInstaller-9.8.7-linux.tar.gz → ")) << upload.toStdString();
    EXPECT_EQ(read(web() + "/releases/DuziveInstaller-9.8.7-linux.tar.gz"), builtArchive());
}

// Takes the build through three states: no smoke script, a packaging script that ends well but
// prints no success line, and one that prints it.
TEST_F(DeploymentPipelineTest, MacBuildNeedsTheSmokeTestAndItsSuccessLineAndKeepsTheImage)
{
    // Nothing has been written to the source checkout yet, so a missing smoke script counts as a
    // failed smoke test. The message below is the entire output because packaging never starts.
    EXPECT_FALSE(DeploymentPipeline::runSmokeTests());
    const DeploymentPipeline::BuildOutcome noSmoke = DeploymentPipeline::buildMac();
    EXPECT_EQ(noSmoke.output, "❌ Smoke tests failed before Mac build.");
    EXPECT_FALSE(noSmoke.succeeded);

    smokePrints("PASS: orchestration\n");
    // This script exits with 0 and even produces an image. Without "DMG ready" in the output the
    // build still fails, and the image must not get into Distribution.
    script(source() + "/make_dmg.sh", "mkdir -p releases && printf image-1 > releases/DUZIVE.dmg\necho 'hdiutil: done'");
    const DeploymentPipeline::BuildOutcome silent = DeploymentPipeline::buildMac();
    EXPECT_FALSE(silent.succeeded);
    EXPECT_TRUE(silent.output.contains("hdiutil: done"));
    EXPECT_FALSE(QFile::exists(source() + "/Distribution/DUZIVE.dmg"));

    // The success line names no path here, for which reportedMacInstaller gives an empty string,
    // and the build falls back on releases/DUZIVE.dmg. The new content "image-2" tells this run's
    // image from the one left by the run before.
    script(source() + "/make_dmg.sh", "mkdir -p releases && printf image-2 > releases/DUZIVE.dmg\necho 'DMG ready'");
    const DeploymentPipeline::BuildOutcome built = DeploymentPipeline::buildMac();
    EXPECT_TRUE(built.succeeded) << built.output.toStdString();
    EXPECT_EQ(read(source() + "/Distribution/DUZIVE.dmg"), "image-2");
}

// The same rule as for the Mac: exit code 0 is not enough without the success line. No smoke
// script exists in this test and the last build still succeeds, so this step alone doesn't ask for
// one.
TEST_F(DeploymentPipelineTest, WindowsBuildNeedsItsScriptAndItsSuccessLine)
{
    const DeploymentPipeline::BuildOutcome missing = DeploymentPipeline::buildWindows();
    EXPECT_EQ(missing.output, "❌ Missing " + windows() + "/build_setup.sh");
    EXPECT_FALSE(missing.succeeded);

    script(windows() + "/build_setup.sh", "echo 'iscc: 3 warnings'");
    EXPECT_FALSE(DeploymentPipeline::buildWindows().succeeded);
    script(windows() + "/build_setup.sh", "echo 'Deployment Ready: Windows Build Verified'");
    EXPECT_TRUE(DeploymentPipeline::buildWindows().succeeded);
}

TEST_F(DeploymentPipelineTest, StopsEarlyWhenSmokeOrMacBuildFails)
{
    // The script itself runs and exits with 0; only its "FAIL:" line stops the release. The report
    // uses the same "Missing or failed" text for that as for an absent script.
    smokePrints("FAIL: planner\n");
    EXPECT_TRUE(E2EOrchestrator::startFullDeploy().text.startsWith(
        "❌ Orchestration smoke failed — fix before deploy.\n\n❌ Missing or failed " + source()
        + "/scripts/smoke_orchestration_intelligence.py"));

    smokePrints("PASS: planner\n");
    // The message goes to stderr, so finding it in the report shows that the error stream is
    // captured along with the normal output.
    script(source() + "/make_dmg.sh", "echo 'codesign failed' >&2; exit 1");
    const ToolResult failedRun = E2EOrchestrator::startFullDeploy();
    EXPECT_FALSE(failedRun.ok);
    const QString& failed = failedRun.text;
    EXPECT_TRUE(failed.startsWith("❌ Mac DMG build failed.\n\n▶️ smoke_orchestration_intelligence.py\n\nPASS: planner"))
        << failed.toStdString();
    EXPECT_TRUE(failed.contains("codesign failed"));
    // No upload is tried after a failed Mac build: the word would be in the report otherwise.
    EXPECT_FALSE(failed.contains("Uploaded"));
}

TEST_F(DeploymentPipelineTest, UploadFindsTheNewestInstallerAndReplacesAStaleOneAtomically)
{
    EXPECT_EQ(DeploymentPipeline::uploadToServer(Platform::mac), "❌ No DUZIVE.dmg to upload.");

    // Only in the web checkout: uploaded from there, left as it is.
    ASSERT_TRUE(writeTestFile(web() + "/releases/DUZIVE.dmg", "old-image"));
    // With this host the transfer always fails, which leaves just the search for an installer and
    // the local copying to observe.
    ReleaseCheckouts::deployHostSetting.set("bad host;");
    EXPECT_TRUE(DeploymentPipeline::uploadToServer(Platform::mac).startsWith("❌ Upload failed: DUZIVE.dmg → "));
    EXPECT_EQ(read(web() + "/releases/DUZIVE.dmg"), "old-image");

    // A newer image in the distribution folder replaces the stale one; nothing half-copied stays.
    ASSERT_TRUE(writeTestFile(source() + "/Distribution/DUZIVE.dmg", "new-image"));
    // The result is ignored because the host is still the refused one. What counts is that the
    // copy in the web checkout was replaced before the failure.
    DeploymentPipeline::uploadToServer(Platform::mac);
    EXPECT_EQ(read(web() + "/releases/DUZIVE.dmg"), "new-image");
    EXPECT_EQ(QDir(web() + "/releases").entryList(QDir::Files | QDir::Hidden), QStringList{"DUZIVE.dmg"});
}

// Uploads to a real sshd on 127.0.0.1.
class ReleaseUploadTest : public ReleasePipelineFixture {
protected:
    // FAIL and GTEST_SKIP both return from here and keep the test body from running, so a test
    // never meets half-made settings. As root, sshd is expected to start, so an error is a
    // failure; for other users it's a reason to skip.
    void SetUp() override
    {
        if (!server.startError().isEmpty()) {
            if (::getuid() == 0)
                FAIL() << server.startError().toStdString();
            GTEST_SKIP() << "sshd needs root here: " << server.startError().toStdString();
        }
        // The user's own key, as ssh would take it from the user's folder.
        script(bin() + "/ssh", "exec '" + server.binFolder().toUtf8() + "/ssh' -i '" + server.clientKey().toUtf8()
                                   + "' \"$@\"");
        // The wrapper is found before the other ssh programs because "bin" is first on PATH, and
        // must be executable for that. It calls the server's ssh by its full path; by plain name
        // it would find itself again without end.
        QFile::setPermissions(bin() + "/ssh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ReleaseCheckouts::deployHostSetting.set("127.0.0.1");
        ReleaseCheckouts::deployUserSetting.set(LocalSshServer::currentUser());
        ReleaseCheckouts::remoteFolderSetting.set(remote());
        QDir().mkpath(remote());
    }

    // The space in the folder name makes an upload depend on correct quoting of the remote path.
    QString remote() const { return testHome.path("remote/public releases"); }
    QString knownHosts() const { return testHome.home() + "/.ssh/known_hosts"; }

    // googletest builds a new fixture object for each test, so each gets its own server, and it is
    // constructed before SetUp asks for startError().
    LocalSshServer server;
};

TEST_F(ReleaseUploadTest, FullReleaseUploadsBothInstallersAndAnnouncesThem)
{
    smokePrints("PASS: a\nPASS: b\nPASS: c\nPASS: d\nPASS: e\nPASS: f\nAll orchestration checks passed\n");
    // "Deployment Ready: Mac Build Verified." is accepted as a success line too, in place of "DMG
    // ready".
    script(source() + "/make_dmg.sh", "mkdir -p releases && printf mac-image > releases/DUZIVE.dmg\n"
                                      "echo '**Deployment Ready: Mac Build Verified.**'");
    // The script belongs to the Windows checkout but leaves its installer in the source checkout's
    // releases folder, where the upload step picks it up.
    script(windows() + "/build_setup.sh", "mkdir -p '" + source().toUtf8() + "/releases' && printf setup > '"
                                              + source().toUtf8() + "/releases/DUZIVE-Windows-Setup.exe'\n"
                                              "echo 'Deployment Ready: Windows Build Verified'");
    script(web() + "/deploy.sh", "echo site-published");
    QList<QVariantMap> ready;
    // Serves as the connection's context object. It is declared after `ready` and so destroyed
    // first, which ends the connection before the list that the lambda writes to goes away.
    QObject receiver;
    QObject::connect(&NotificationHub::shared(), &NotificationHub::posted, &receiver,
                     [&ready](const QString& name, const QVariantMap& info) {
                         if (name == "duzive.deploymentReady")
                             ready.append(info);
                     });

    const ToolResult run = E2EOrchestrator::startFullDeploy();
    EXPECT_TRUE(run.ok);
    const QString& report = run.text;
    EXPECT_TRUE(report.startsWith("✅ **DUZIVE release orchestration complete**\n\n**Deployment Ready: Mac Build "
                                  "Verified.**\n\n▶️ smoke_orchestration_intelligence.py\n\n"))
        << report.toStdString();
    // The smoke step keeps only the end of the script's output.
    EXPECT_TRUE(report.contains("PASS: e\nPASS: f\nAll orchestration checks passed"));
    EXPECT_FALSE(report.contains("PASS: b"));
    EXPECT_TRUE(report.contains("Uploaded DUZIVE.dmg → " + remote()));
    EXPECT_TRUE(report.contains("Uploaded DUZIVE-Windows-Setup.exe → " + remote()));
    EXPECT_TRUE(report.contains("▶️ deploy.sh → duzive-web.local\n\nsite-published"));
    EXPECT_TRUE(report.endsWith("\n\nVerify: https://duzive-web.local/downloads and `/api/updates/manifest`"));
    EXPECT_EQ(read(remote() + "/DUZIVE.dmg"), "mac-image");
    EXPECT_EQ(read(remote() + "/DUZIVE-Windows-Setup.exe"), "setup");
    EXPECT_EQ(read(web() + "/releases/DUZIVE-Windows-Setup.exe"), "setup");
    // The smoke script runs once to decide, twice for the report, once before the image.
    EXPECT_EQ(read(source() + "/smoke-runs.log").count('\n'), 4);

    // The notifications arrive through the event loop, so the loop has to run before they can be
    // counted. ASSERT guards the indexing below, which needs two entries.
    ASSERT_TRUE(processEventsUntil([&ready] { return ready.size() == 2; }));
    EXPECT_EQ(ready[0].value("platform"), "mac");
    EXPECT_EQ(ready[1].value("platform"), "windows");
    EXPECT_EQ(ready[1].value("message"), "**Deployment Ready: Windows Build Verified.**");
}

// Neither build_setup.sh nor deploy.sh exists here and the run still counts as complete: an absent
// script is left out, while one that runs and fails makes the release incomplete, as the next test
// shows.
TEST_F(ReleaseUploadTest, TheRealPackagingStepsArchiveIsUploadedUnderItsOwnName)
{
    usePackagingStepOfThisCheckout();
    smokePrints("PASS: a\nAll orchestration checks passed\n");

    const ToolResult run = E2EOrchestrator::startFullDeploy();
    EXPECT_TRUE(run.ok);
    const QString& report = run.text;
    EXPECT_TRUE(report.startsWith("✅ **DUZIVE release orchestration complete**\n\n")) << report.toStdString();
    EXPECT_TRUE(report.contains("Uploaded DuziveInstaller-9.8.7-linux.tar.gz → " + remote())) << report.toStdString();
    EXPECT_EQ(read(remote() + "/DuziveInstaller-9.8.7-linux.tar.gz"), builtArchive());
}

TEST_F(ReleaseUploadTest, FailedStepsAreNamedInsteadOfComplete)
{
    smokePrints("PASS: a\n");
    script(source() + "/make_dmg.sh", "mkdir -p releases && printf mac-image > releases/DUZIVE.dmg; echo 'DMG ready'");
    // Exits with 0, so this step fails only through the missing success line, whereas deploy.sh
    // below fails through its exit code 12. Both ways must end up in the list of failed steps.
    script(windows() + "/build_setup.sh", "echo 'iscc: error'");
    script(web() + "/deploy.sh", "echo 'rsync: connection refused'; exit 12");

    const ToolResult run = E2EOrchestrator::startFullDeploy();
    EXPECT_FALSE(run.ok);
    const QString& report = run.text;
    EXPECT_TRUE(report.startsWith("❌ **DUZIVE release orchestration incomplete** — failed: Windows build, web deploy "
                                  "(deploy.sh)\n\n"))
        << report.toStdString();
    EXPECT_FALSE(report.contains("orchestration complete"));
    EXPECT_TRUE(report.contains("iscc: error"));
    EXPECT_TRUE(report.contains("rsync: connection refused"));
    // After the failed Windows build no upload of its installer is tried. The Mac image has
    // already arrived by then and stays there.
    EXPECT_FALSE(report.contains("DUZIVE-Windows-Setup.exe"));
    EXPECT_EQ(read(remote() + "/DUZIVE.dmg"), "mac-image");
}

// An unknown host is accepted and its key written down; a known host that shows a different key is
// refused.
TEST_F(ReleaseUploadTest, UploadRecordsANewHostKeyAndRefusesAChangedOne)
{
    ASSERT_TRUE(writeTestFile(source() + "/Distribution/DUZIVE.dmg", "image"));
    const QString first = DeploymentPipeline::uploadToServer(Platform::mac);
    EXPECT_TRUE(first.startsWith("Uploaded DUZIVE.dmg → " + remote() + "\n")) << first.toStdString();
    EXPECT_EQ(read(remote() + "/DUZIVE.dmg"), "image");
    EXPECT_TRUE(read(knownHosts()).contains(server.knownHostsName().toUtf8()));

    // Without this the first upload's file would still be there, and the last check couldn't tell
    // a refused upload from a successful one.
    QFile::remove(remote() + "/DUZIVE.dmg");
    // Replaces the recorded entry with another key under the same host name, so the server's real
    // key no longer matches.
    ASSERT_TRUE(writeTestFile(knownHosts(), (server.knownHostsName() + ' ' + server.otherHostKeyLine() + '\n').toUtf8()));
    const QString refused = DeploymentPipeline::uploadToServer(Platform::mac);
    EXPECT_TRUE(refused.startsWith("❌ Upload failed: DUZIVE.dmg → " + remote() + "\n")) << refused.toStdString();
    EXPECT_TRUE(refused.contains("Error: host key verification failed for 127.0.0.1")) << refused.toStdString();
    EXPECT_FALSE(QFile::exists(remote() + "/DUZIVE.dmg"));
}

TEST_F(ReleaseUploadTest, StoredPasswordWithAQuoteLogsInWithoutShowingUp)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "creating a local user with a password needs root";
    QTemporaryDir shared;
    // QTemporaryDir creates a folder for its owner alone. The upload logs in as a different
    // account, which needs these full permissions to write here.
    QFile::setPermissions(shared.path(), QFileDevice::Permissions(0x7777));
    const LocalSshAccount account(shared.path());
    ASSERT_TRUE(account.ok());
    ASSERT_TRUE(account.password().contains('\''));
    // Only the server's own wrapper: no key to fall back on.
    EnvironmentScope serverOnly{"PATH", EnvironmentScope::pathWith(server.binFolder())};
    // Overrides the user that SetUp chose; the host stays 127.0.0.1. The password is stored under
    // this same pair of user and host, or the upload wouldn't find it.
    ReleaseCheckouts::deployUserSetting.set(account.name());
    ReleaseCheckouts::remoteFolderSetting.set(shared.path());
    ASSERT_TRUE(SecretStore::shared().write(DeploymentPipeline::deployPasswordService(),
                                            DeploymentPipeline::deployPasswordAccount(account.name(), "127.0.0.1"),
                                            account.password()));
    ASSERT_TRUE(writeTestFile(source() + "/Distribution/DUZIVE.dmg", "image"));

    // Must exist before the upload, as it is to record the commands that the upload runs.
    TerminalEventRecorder recorder;
    const QString result = DeploymentPipeline::uploadToServer(Platform::mac);
    EXPECT_TRUE(result.startsWith("Uploaded DUZIVE.dmg → ")) << result.toStdString();
    EXPECT_EQ(read(shared.path() + "/DUZIVE.dmg"), "image");
    EXPECT_FALSE(result.contains(account.password()));
    const auto events = recorder.events();
    // first() needs a non-empty list. "sshpass" in that command proves that the login went by
    // password, so the checks for the hidden password do cover the case in question.
    ASSERT_FALSE(events.isEmpty());
    EXPECT_TRUE(events.first().command.contains("sshpass")) << events.first().command.toStdString();
    for (const auto& event : events) {
        EXPECT_FALSE(event.command.contains(account.password()));
        EXPECT_FALSE(event.text.contains(account.password()));
    }
}

} // namespace
