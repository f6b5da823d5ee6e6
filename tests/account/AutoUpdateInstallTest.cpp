/*
 * Drives the update service from a manifest through download, checksum and install script, using a
 * local fake server, a test clock and a fake application shell. The fixture collects the service's
 * log notifications as entries, and the tests compare their order and bodies with what each run
 * should report. A test calls offer to publish a manifest, usually writeScript to put a recording
 * script in place, then install to run one check. The last test uses no service run: it executes
 * the real update script on an archive it builds itself.
 */
#include "support/CloudServersFixture.h"

#include "platform/Crypto.h"
#include "platform/NotificationHub.h"
#include "services/account/AutoUpdateService.h"
#include "services/account/DuziveServerStore.h"
#include "services/foundation/StudioLog.h"
#include "support/FakeApplicationShell.h"
#include "support/ScopedService.h"
#include "support/ScriptedDialogs.h"
#include "support/TestClock.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrl>

namespace {

const QByteArray kImage = QByteArray("DUZIVE build 2.0 image\n").repeated(64);

QByteArray contentsOf(const QString& path)
{
    // A file that cannot be opened reads as empty, so comparing with kImage also fails when the
    // file is missing.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(Crypto::sha256(bytes).toHex());
}

struct Entry {
    QString detail;
    QString body;
};

// The update server on 127.0.0.2 with a manifest offering 2.0, a stand-in install script
// that records its arguments, and a quit that is only counted.
class AutoUpdateInstallTest : public CloudServersFixture {
protected:
    void SetUp() override
    {
        CloudServersFixture::SetUp();
        servers = std::make_unique<DuziveServerStore>();
        service = std::make_unique<AutoUpdateService>(*servers, "1.0", "1");
        // Only the path is set here and no file is written. The "no install script" case depends
        // on that, and the other tests create the file through writeScript.
        settings.scriptPath = testHome.path("bin/update_duzive.sh");
        service->setInstallSettings(settings);
        // The hub is shared by the whole process, so the connection is tied to `receiver` and ends
        // with the fixture.
        QObject::connect(&NotificationHub::shared(), &NotificationHub::posted, &receiver,
                         [this](const QString& name, const QVariantMap& info) {
                             if (name == AutoUpdateService::logNotification)
                                 entries.append({info.value("detail").toString(), info.value("body").toString()});
                         });
        cloud.setReply("GET", "/DUZIVE.dmg", FakeHttpServer::Reply{200, {}, kImage, "application/octet-stream"});
    }
    void TearDown() override
    {
        CloudServersFixture::TearDown();
    }

    void offer(const QString& downloadUrl, const QString& checksum)
    {
        // Version 2.0 against the service's local 1.0 makes every offer an update, so the outcome
        // depends on the address, the checksum and the script alone.
        const QJsonObject mac{{"version", "2.0"},
                              {"build_number", 5},
                              {"download_url", downloadUrl},
                              {"checksum_sha256", checksum},
                              {"force_update", false}};
        cloud.setReply("GET", "/api/updates.json",
                       FakeHttpServer::json(QJsonDocument(QJsonObject{{"mac", mac}}).toJson(QJsonDocument::Compact)));
    }
    QString imageUrl() const { return cloud.baseUrl() + "/DUZIVE.dmg"; }
    // The image as handed to the script: the body of the "📦 Installing" entry.
    QString installedImage() const
    {
        // Takes the first such entry, so a test that installs more than once has to clear
        // `entries` in between to get the later image. Empty when the run never got as far as the
        // script.
        for (const Entry& e : entries)
            if (e.detail == QStringLiteral("\U0001F4E6 Installing"))
                return e.body;
        return {};
    }
    // Its folder carries the "duzive-update-" prefix, so the service takes it for an earlier
    // download's folder and clears it away.
    QString earlierImage() const { return settings.workParent + "/duzive-update-earlier/DUZIVE-update.dmg"; }

    // The stand-in for update_duzive.sh: writes its argument count and arguments, one a
    // line, to `record`, then runs `tail`.
    void writeScript(const QString& path, const QString& tail)
    {
        settings.scriptPath = path;
        // Passes the whole settings object again, so a workParent or scriptTimeLimit changed
        // before writeScript goes along with the new path.
        service->setInstallSettings(settings);
        const QString script = QStringLiteral("#!/bin/bash\nprintf '%s\\n' \"$#\" \"$@\" > '%1'\necho \"installing $2\"\n%2\n")
                                   .arg(record(), tail);
        // A failed ASSERT returns from this helper only. The calling test goes on, and then fails
        // on its own expectations.
        ASSERT_TRUE(writeTestFile(path, script.toUtf8()));
    }
    QString record() const { return testHome.path("script-args.txt"); }
    QStringList recordedArguments() const
    {
        QFile file(record());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Dropping empty parts removes the one after the last newline. An empty argument would
        // vanish too, but the count on the first line would still include it.
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    void install()
    {
        // The service ignores a check within 45 seconds of the last one's start. A minute's step
        // lets tests install repeatedly, in a loop or one after another.
        clock.clock().advance(std::chrono::minutes(1));
        QCoro::waitFor(service->checkForUpdate(true));
    }
    QStringList details() const
    {
        QStringList list;
        for (const Entry& e : entries)
            list << e.detail;
        return list;
    }

    TestClock::Scope clock;
    // The service is built on a reference to this store, so the store is declared first and
    // destroyed after it.
    std::unique_ptr<DuziveServerStore> servers;
    std::unique_ptr<AutoUpdateService> service;
    AutoUpdateService::InstallSettings settings;
    QObject receiver;
    QList<Entry> entries;
    std::shared_ptr<FakeApplicationShell> shell = std::make_shared<FakeApplicationShell>();
    // Registers the fake as the application shell, so a quit requested by the service raises
    // `shell->quits` and the test process lives on.
    ScopedService<ApplicationShell> registeredShell{shell};
};

// Entry details in the order a run posts them. A full run goes from kAvailable to kInstalling and
// ends in kFinished or kScriptFailed; a refusal or failure before the script starts ends in
// kCheckFailed.
const QString kAvailable = QStringLiteral("\u2B06\uFE0F Update available");
const QString kDownloading = QStringLiteral("\u2B07\uFE0F Downloading");
const QString kVerified = QStringLiteral("\u2705 Checksum verified");
const QString kInstalling = QStringLiteral("\U0001F4E6 Installing");
const QString kFinished = QStringLiteral("\u2705 Install script finished");
const QString kScriptFailed = QStringLiteral("\u274C Install script failed");
const QString kCheckFailed = QStringLiteral("\u274C Check failed");

} // namespace

TEST_F(AutoUpdateInstallTest, RefusalsAndFailuresBeforeTheScript)
{
    const QString good = sha256Hex(kImage);
    // As long as a real SHA-256 in hex, so it is the value that fails and not the length. The
    // message quotes its first 12 digits.
    const QString wrong = QString(64, u'a');
    const struct {
        const char* name;
        QString url;
        QString checksum;
        QString error;
        QStringList steps; // entries between "Update available" and the failure
        bool downloads;
    } cases[] = {
        {"no address", "", good, AutoUpdateService::invalidDownloadUrlText, {}, false},
        {"not an address", "::nothing", good, AutoUpdateService::invalidDownloadUrlText, {}, false},
        {"plain HTTP off this machine", "http://updates.example/DUZIVE.dmg", good,
         AutoUpdateService::insecureAddressText, {}, false},
        {"another scheme", "ftp://127.0.0.1/DUZIVE.dmg", good, AutoUpdateService::insecureAddressText, {}, false},
        {"no checksum", imageUrl(), "", AutoUpdateService::missingChecksumText, {}, false},
        {"missing image", cloud.baseUrl() + "/gone.dmg", good, AutoUpdateService::downloadFailedText,
         {kDownloading}, true},
        {"checksum mismatch", imageUrl(), wrong, "Checksum mismatch (expected aaaaaaaaaaaa\u2026)", {kDownloading}, true},
        {"checksum with a space", imageUrl(), good + " ", AutoUpdateService::checksumMismatchText(good + " "),
         {kDownloading}, true},
        {"no install script", imageUrl(), good, AutoUpdateService::missingScriptText,
         {kDownloading, kVerified, kInstalling}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        entries.clear();
        // The request counts below are for this case alone, so those of the case before must go.
        cloud.clearRequests();
        // An image left by an earlier run.
        ASSERT_TRUE(writeTestFile(earlierImage(), "old image"));
        offer(c.url, c.checksum);
        install();

        // For the missing script this gives available, downloading, verified, installing, check
        // failed. For a refused address or a missing checksum it is just available and check
        // failed.
        QStringList expected{kAvailable};
        expected << c.steps << kCheckFailed;
        EXPECT_EQ(details(), expected);
        EXPECT_EQ(entries.last().body, c.error);
        EXPECT_EQ(service->lastCheckMessage(), c.error);
        // A failed install does not withdraw the offer: the newer version is still there.
        EXPECT_TRUE(service->updateAvailable());
        // Adds up both image paths, since a case asks for at most one of them. Refused addresses
        // and a missing checksum must be caught before any download, so they count 0.
        EXPECT_EQ(cloud.requests("GET", "/DUZIVE.dmg").size() + cloud.requests("GET", "/gone.dmg").size(),
                  c.downloads ? 1 : 0);
        // The rejected download must not stay on disk, and the image of the earlier run is gone as
        // well, which leaves the work folder empty.
        if (c.error.startsWith("Checksum mismatch")) {
            EXPECT_FALSE(QFile::exists(earlierImage()));
            EXPECT_TRUE(QDir(settings.workParent).isEmpty());
        }
        // Here the download itself was good, so the image stays, whole, at the path named in the
        // log.
        if (c.error == AutoUpdateService::missingScriptText) {
            EXPECT_EQ(contentsOf(installedImage()), kImage);
        }
    }
    // Well past the 1.5 seconds after which a successful run quits, so a quit wrongly scheduled by
    // one of the cases would show up here.
    clock.clock().advance(std::chrono::seconds(5));
    EXPECT_EQ(shell->quits, 0);
}

TEST_F(AutoUpdateInstallTest, ACleanScriptRunQuitsOneAndAHalfSecondsLater)
{
    // The manifest's checksum may be written in capitals.
    offer(imageUrl(), sha256Hex(kImage).toUpper());
    writeScript(testHome.path("bin/update_duzive.sh"), "exit 0");
    install();

    EXPECT_EQ(details(), (QStringList{kAvailable, kDownloading, kVerified, kInstalling, kFinished}));
    // The bodies follow the order of the details: 1 is the address, 2 the first 16 checksum
    // digits, 3 the image's path and 4 the script's output. The digits are expected in lower case
    // although the manifest had capitals.
    EXPECT_EQ(entries[1].body, imageUrl());
    EXPECT_EQ(entries[2].body, sha256Hex(kImage).left(16) + "\u2026");
    EXPECT_EQ(contentsOf(entries[3].body), kImage);
    EXPECT_EQ(entries[4].body.trimmed(), "installing DUZIVE");
    // The leading "2" is the script's own argument count: the image path and the program's name,
    // and nothing more.
    EXPECT_EQ(recordedArguments(), (QStringList{"2", installedImage(), "DUZIVE"}));

    clock.clock().advance(std::chrono::milliseconds(1400));
    EXPECT_EQ(shell->quits, 0);
    // 1400 + 100 ms reaches exactly 1.5 seconds. One check before that point and one at it pin the
    // delay from both sides.
    clock.clock().advance(std::chrono::milliseconds(100));
    EXPECT_EQ(shell->quits, 1);
    // The quit is asked for once and not repeated.
    clock.clock().advance(std::chrono::seconds(5));
    EXPECT_EQ(shell->quits, 1);
}

TEST_F(AutoUpdateInstallTest, AFailingOrHangingScriptIsReportedAndNothingQuits)
{
    const struct {
        const char* name;
        QString tail;
        std::chrono::milliseconds limit;
        QString bodyEnd;
    } cases[] = {
        {"non-zero exit", "exit 3", std::chrono::seconds(60), "\n[exit 3]"},
        {"time limit", "sleep 30", std::chrono::milliseconds(500), "timed out after"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        entries.clear();
        // Set before writeScript, which hands the settings to the service. With "sleep 30" against
        // 500 ms the limit ends the run, while "exit 3" returns long before its 60 seconds.
        settings.scriptTimeLimit = c.limit;
        offer(imageUrl(), sha256Hex(kImage));
        writeScript(testHome.path("bin/update_duzive.sh"), c.tail);
        install();

        EXPECT_EQ(details(), (QStringList{kAvailable, kDownloading, kVerified, kInstalling, kScriptFailed}));
        // Tested with contains because other text surrounds the ending, such as the "installing"
        // line the script prints first.
        EXPECT_TRUE(entries.last().body.contains(c.bodyEnd)) << entries.last().body.toStdString();
        // The message is one fixed text for both causes. Which of them it was appears only in the
        // log entry's body.
        EXPECT_EQ(service->lastCheckMessage(), AutoUpdateService::scriptFailedText);
        clock.clock().advance(std::chrono::seconds(5));
        EXPECT_EQ(shell->quits, 0);
    }
}

TEST_F(AutoUpdateInstallTest, PathsWithSpacesAndQuotesReachTheScriptIntact)
{
    // Spaces, both kinds of quotes and a literal "$HOME" would be split or expanded if the path
    // were ever pasted into a shell command. The script's own folder below has an apostrophe and
    // spaces for the same reason.
    settings.workParent = testHome.path("it's a \"tmp\" $HOME/updates");
    offer(imageUrl(), sha256Hex(kImage));
    writeScript(testHome.path("the app's bin/update duzive.sh"), "exit 0");
    install();

    EXPECT_EQ(details().last(), kFinished);
    EXPECT_TRUE(installedImage().startsWith(settings.workParent + "/"));
    // The script's record holds the path as it arrived, so equality shows that it came through as
    // one argument, unchanged.
    EXPECT_EQ(recordedArguments(), (QStringList{"2", installedImage(), "DUZIVE"}));
    EXPECT_TRUE(QFile::exists(installedImage()));
}

// The image never lies under a name another user could have made first: each download
// gets a new folder with mode 0700 in the user's cache folder, and an earlier download's
// folder goes (a link in its place is removed, not followed).
TEST_F(AutoUpdateInstallTest, EachDownloadGetsAPrivateFolderOfItsOwn)
{
    // Makes sure the default work folder lies inside the test's own cache folder before anything
    // is planted or removed there.
    ASSERT_TRUE(AutoUpdateService::defaultWorkParent().startsWith(testHome.cacheHome() + "/"));
    ASSERT_EQ(settings.workParent, AutoUpdateService::defaultWorkParent());
    const QString elsewhere = testHome.path("someone else's/keep.txt");
    ASSERT_TRUE(writeTestFile(elsewhere, "keep"));
    QDir().mkpath(settings.workParent);
    // The link has the prefix of an earlier download's folder but points to a folder with a file
    // that must survive the cleanup.
    ASSERT_TRUE(QFile::link(QFileInfo(elsewhere).absolutePath(), settings.workParent + "/duzive-update-planted"));

    offer(imageUrl(), sha256Hex(kImage));
    writeScript(testHome.path("bin/update_duzive.sh"), "exit 0");
    install();
    const QString first = QFileInfo(installedImage()).absolutePath();
    ASSERT_EQ(contentsOf(installedImage()), kImage);
    EXPECT_EQ(QFileInfo(first).absolutePath(), settings.workParent);
    EXPECT_EQ(fileMode(first), 0700);
    EXPECT_EQ(fileMode(settings.workParent), 0700);
    // QFileInfo::exists follows links and the target is still there, as the next check shows, so
    // false means that the link itself is gone.
    EXPECT_FALSE(QFileInfo::exists(settings.workParent + "/duzive-update-planted"));
    EXPECT_EQ(contentsOf(elsewhere), "keep");

    // Without this installedImage would return the first run's path again.
    entries.clear();
    clock.clock().advance(std::chrono::minutes(1));
    install();
    const QString second = QFileInfo(installedImage()).absolutePath();
    EXPECT_NE(second, first);
    EXPECT_EQ(fileMode(second), 0700);
    // The first folder was still there after its own run, as the mode check above shows. It is the
    // next download that removes it.
    EXPECT_FALSE(QFileInfo::exists(first));
}

TEST_F(AutoUpdateInstallTest, TheManifestMustComeOverHttpsOrFromThisMachine)
{
    // Accepted are https to another host and plain http to this machine, whether as a 127.x
    // address, "localhost" or the IPv6 loopback. "127.0.0.1.example" only begins like a loopback
    // address and is an ordinary host name, and a file address has neither scheme.
    EXPECT_TRUE(AutoUpdateService::isTrustedUpdateAddress(QUrl("https://updates.example/x.dmg")));
    EXPECT_TRUE(AutoUpdateService::isTrustedUpdateAddress(QUrl("http://127.0.0.2:8080/x.dmg")));
    EXPECT_TRUE(AutoUpdateService::isTrustedUpdateAddress(QUrl("http://localhost/x.dmg")));
    EXPECT_TRUE(AutoUpdateService::isTrustedUpdateAddress(QUrl("http://[::1]/x.dmg")));
    EXPECT_FALSE(AutoUpdateService::isTrustedUpdateAddress(QUrl("http://updates.example/x.dmg")));
    EXPECT_FALSE(AutoUpdateService::isTrustedUpdateAddress(QUrl("http://127.0.0.1.example/x.dmg")));
    EXPECT_FALSE(AutoUpdateService::isTrustedUpdateAddress(QUrl("file:///tmp/x.dmg")));

    // A manifest from a plain-HTTP server elsewhere cannot send the installer anywhere,
    // even to an address it would otherwise trust. Nothing is contacted for it.
    DuziveServerProfile remote = servers->activeServer();
    remote.baseURL = "http://updates.example";
    servers->setServers({remote});
    // Confirms that the replaced list made the remote server the active one; otherwise the refusal
    // below would prove nothing.
    ASSERT_EQ(service->apiBase(), "http://updates.example");
    AutoUpdateService::PlatformEntry entry;
    entry.version = "2.0";
    // The image address and checksum are both good, so the manifest's origin is the only ground
    // for refusal. Passing the entry straight to downloadAndInstall also spares a manifest request
    // to that host.
    entry.downloadUrl = imageUrl();
    entry.checksumSha256 = sha256Hex(kImage);
    const auto error = QCoro::waitFor(service->downloadAndInstall(entry));
    EXPECT_EQ(error, AutoUpdateService::insecureAddressText);
    EXPECT_TRUE(cloud.requests("GET", "/DUZIVE.dmg").isEmpty());
}

TEST(AutoUpdateScript, ReplacesTheInstalledProgramFromAnArchive)
{
    const QString script = AutoUpdateService::updateScriptPath();
    ASSERT_TRUE(QFileInfo(script).isFile()) << script.toStdString();

    TestHome home;
    const QString target = home.path("install/DUZIVE.app");
    // A small version file stands for the whole program: 1.0 is installed, 2.0 is in the build
    // folder, and reading it afterwards tells which one is in place.
    ASSERT_TRUE(writeTestFile(target + "/version", "1.0"));
    ASSERT_TRUE(writeTestFile(home.path("build/DUZIVE.app/version"), "2.0"));
    const QString image = home.path("image dir/DUZIVE-update.dmg");
    QDir().mkpath(QFileInfo(image).absolutePath());
    // The "image" is a gzipped tar despite its name. -C changes to the build folder first, so that
    // the archive's top entry is the bare app folder.
    ASSERT_EQ(QProcess::execute("tar", {"-czf", image, "-C", home.path("build"), "DUZIVE.app"}), 0);

    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the script at the test's folder instead of an installed program, and has to be in the
    // environment before the process starts.
    environment.insert("DUZIVE_UPDATE_TARGET", target);
    run.setProcessEnvironment(environment);
    run.start("/bin/sh", {script, image, "DUZIVE"});
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    EXPECT_EQ(contentsOf(target + "/version"), "2.0");
    // Nothing of the staging is left beside the program.
    EXPECT_EQ(QDir(home.path("install")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"DUZIVE.app"});

    // An image that is missing changes nothing.
    run.start("/bin/sh", {script, home.path("nothing.dmg"), "DUZIVE"});
    // The same QProcess is started again and keeps its environment, so the failing run has the
    // same target, which must still hold 2.0.
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_NE(run.exitCode(), 0);
    EXPECT_EQ(contentsOf(target + "/version"), "2.0");
}
