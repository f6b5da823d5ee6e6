#include "files/ProjectFolderFixture.h"

#include "platform/Shell.h"
#include "platform/Utf8File.h"
#include "services/remote/DevevuvAdovOra.h"
#include "services/remote/SiteOperationsSettings.h"
#include "services/remote/ServerOpsTools.h"
#include "services/tools/ToolDispatcher.h"
#include "support/DeclaredTools.h"
#include "support/FakeBuildTools.h"
#include "support/FakeHttpServer.h"
#include "tools/LocalSshServer.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// A crontab kept in a file of the test home, and the other fakes on PATH.
class ServerOpsToolsTest : public ProjectFolderFixture {
protected:
    void SetUp() override
    {
        // The base class goes first, since the folder for the fakes lies inside the home that it
        // provides.
        ProjectFolderFixture::SetUp();
        tools.emplace(inHome(QStringLiteral("tools")));
        // "-l" prints the file, or reports "no crontab" and exits with 1 when there is none, and
        // "-" replaces the file with standard input. The path is quoted because it becomes part of
        // shell code.
        tools->scriptShell(QStringLiteral("crontab"),
                           QStringLiteral("f=%1\ncase \"$1\" in\n  -l) [ -f \"$f\" ] || { echo 'no crontab' >&2; exit 1; }; "
                                          "cat \"$f\" ;;\n  -) cat > \"$f\" ;;\nesac")
                               .arg(Shell::quote(crontabFile())));
    }
    void TearDown() override
    {
        // The reverse of SetUp: the fakes go while the home they live in still exists.
        tools.reset();
        ProjectFolderFixture::TearDown();
    }

    QString crontabFile() const { return inHome(QStringLiteral("crontab.txt")); }
    QString marker() const { return inHome(QStringLiteral("marker")); }
    static QString python(const QString& script, const QString& folder)
    {
        QProcess process;
        process.setWorkingDirectory(folder);
        // Merges the error stream into the output, so a Python traceback shows up in the text that
        // a failing check prints.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("python3"), {script});
        process.waitForFinished(30'000);
        return QString::fromUtf8(process.readAll());
    }

    // Optional so that it can be built in SetUp, after the base class is ready, and not together
    // with the fixture object.
    std::optional<FakeBuildTools> tools;
};

} // namespace

TEST_F(ServerOpsToolsTest, aCronLabelIsInstalledOnceWithTheCommandIntact)
{
    // Quotes, $HOME and the redirection must reach the crontab exactly as given, to be read by the
    // shell when the job runs and not while it is being installed.
    const QString command = QStringLiteral("echo 'it''s' \"$HOME\" > /tmp/x");
    const QString first = ServerOpsTools::installCron(QStringLiteral("*/5 * * * *"), command, QStringLiteral("nightly sync")).text;
    const QString line = QStringLiteral("*/5 * * * * ") + command + QStringLiteral(" # vodozev:nightly_sync");
    EXPECT_EQ(first, "⏰ Cron job\nInstalled cron:\n" + line + "\n") << first.toStdString();
    // The label alone decides: schedule and command both differ here, yet the job counts as
    // existing. In the crontab it is the trailing comment "# vodozev:nightly_sync", with the space
    // turned into an underscore.
    EXPECT_EQ(ServerOpsTools::installCron(QStringLiteral("0 * * * *"), QStringLiteral("other"), QStringLiteral("nightly sync")).text,
              "Cron job vodozev:nightly_sync already exists. Edit with: crontab -e");
    EXPECT_EQ(Utf8File::read(crontabFile()), line + "\n");

    // Labels and lines that would add entries or commands of their own are refused.
    EXPECT_TRUE(ServerOpsTools::installCron(QStringLiteral("* * * * *"), QStringLiteral("x"), QStringLiteral("a;b")).text.startsWith("Error: "));
    // A line break inside the command would end the first entry and start a second one of its own
    // in the crontab.
    EXPECT_TRUE(ServerOpsTools::installCron(QStringLiteral("* * * * *"), QStringLiteral("x\n* * * * * touch ") + marker(),
                                            QStringLiteral("two")).text
                    .startsWith("Error: "));
    EXPECT_EQ(Utf8File::read(crontabFile()), line + "\n");
}

TEST_F(ServerOpsToolsTest, theSpiderCrawlsOnlyItsOwnSite)
{
    FakeHttpServer site;
    FakeHttpServer::Reply home = FakeHttpServer::json(R"j(<a href="/a">a</a> <a href="http://10.255.255.1/x">away</a> <a href="/b">b</a>)j");
    // The start page has to be served as HTML for its links to be followed; the helper makes a
    // JSON reply by default.
    home.contentType = "text/html";
    site.setReply(QStringLiteral("GET"), QStringLiteral("/"), home);
    site.setReply(QStringLiteral("GET"), QStringLiteral("/a"), FakeHttpServer::json("<p>a</p>"));
    site.setReply(QStringLiteral("GET"), QStringLiteral("/b"), FakeHttpServer::json("<p>b</p>"));
    const QString start = site.baseUrl() + QStringLiteral("/");

    // With a limit of 2 the crawl ends after "/" and "/a". "/b" is on the same site but over the
    // limit. The name "Site Spider" becomes the folder SiteSpider.
    const QString answer = ServerOpsTools::scaffoldWebSpider(QStringLiteral("Site Spider"), start, 2).text;
    const QString folder = inHome(QStringLiteral("DUZIVE/Projects/spiders/SiteSpider"));
    EXPECT_EQ(answer, "🕷 Spider → " + folder + "\nRun: python3 spider.py\nStart: " + start + " max 2 pages");
    const QString crawl = python(QStringLiteral("spider.py"), folder);
    EXPECT_TRUE(crawl.contains("OK 200 " + start + " (")) << crawl.toStdString();
    EXPECT_TRUE(crawl.endsWith("\nCrawled 2 pages\n")) << crawl.toStdString();
    EXPECT_EQ(site.requests().size(), 2); // "/" and "/a"; the other host is never queued

    // The start URL is data in the script, whatever it holds.
    const QString tricky = site.baseUrl() + QStringLiteral("/x\"+__import__('os').system('touch %1')+\"").arg(marker());
    const QString second = ServerOpsTools::scaffoldWebSpider(QStringLiteral("Tricky"), tricky, 1).text;
    // Refusing such a URL and storing it as plain data are both acceptable. The script is run only
    // in the second case, and the marker must be absent either way.
    if (!second.startsWith("Error: "))
        python(QStringLiteral("spider.py"), inHome(QStringLiteral("DUZIVE/Projects/spiders/Tricky")));
    EXPECT_FALSE(QFileInfo::exists(marker()));
    EXPECT_EQ(ServerOpsTools::scaffoldWebSpider(QStringLiteral("X"), QStringLiteral("file:///etc/passwd"), 1).text,
              "Error: start URL must be http:// or https://");
}

TEST_F(ServerOpsToolsTest, aDeployCopiesTheFileAndReloadsOverCheckedSsh)
{
    LocalSshServer server;
    ASSERT_TRUE(server.startError().isEmpty()) << server.startError().toStdString();
    const QByteArray savedPath = qgetenv("PATH");
    // The server's folder comes first so that its ssh is the one found. The environment belongs to
    // the whole process, so the old value is put back on the last line; the checks on the results
    // are EXPECTs, which don't leave the test early.
    qputenv("PATH", server.binFolder().toUtf8() + ":" + savedPath);
    put(at("site/index.html"), "<h1>fixed</h1>\n");
    // A space and an apostrophe in the remote path: it must be quoted for the remote shell, or the
    // copy would end up elsewhere or fail.
    const QString remote = inHome(QStringLiteral("remote dir/it's index.html"));
    QDir().mkpath(inHome(QStringLiteral("remote dir")));

    const QString result = ServerOpsTools::deployWebFix(at("site/index.html"), QStringLiteral("127.0.0.1"), remote,
                                                        LocalSshServer::currentUser(), server.clientKey()).text;
    EXPECT_TRUE(result.startsWith("🚀 Deploy fix\n")) << result.toStdString();
    EXPECT_EQ(Utf8File::read(remote), "<h1>fixed</h1>\n") << result.toStdString();

    // The answer lacks the "Deploy fix" heading, unlike the refused hosts below: a missing local
    // file is reported before the deployment begins.
    EXPECT_EQ(ServerOpsTools::deployWebFix(at("site/missing.html"), QStringLiteral("127.0.0.1"), remote,
                                           LocalSshServer::currentUser(), server.clientKey()).text,
              "Error: " + at("site/missing.html") + " not found");
    // ssh would take a host that begins with "-" as an option, and this option names a command to
    // run. The second one would add a command if it reached a shell.
    for (const QString& host : {QStringLiteral("-oProxyCommand=touch ") + marker(), QStringLiteral("a;touch b")})
        EXPECT_TRUE(ServerOpsTools::deployWebFix(at("site/index.html"), host, remote, QString(), QString()).text
                        .startsWith("🚀 Deploy fix\nError: invalid SSH host"));
    EXPECT_FALSE(QFileInfo::exists(marker()));
    qputenv("PATH", savedPath);
}

TEST_F(ServerOpsToolsTest, firewallAndApacheChecksRunHereWithoutAHost)
{
    // An empty host means this machine. The results depend on what is installed here, so only the
    // headings are compared.
    EXPECT_TRUE(ServerOpsTools::firewallStatus(QString(), QStringLiteral("root"), QString()).text.startsWith("🔥 Firewall\n── ufw ──\n"));
    EXPECT_FALSE(ServerOpsTools::checkApache(QString(), QStringLiteral("root"), QString()).text.startsWith("🔥"));
    EXPECT_TRUE(ServerOpsTools::checkApache(QStringLiteral("x y"), QStringLiteral("root"), QString()).text.startsWith("Error: invalid SSH host"));
}

TEST_F(ServerOpsToolsTest, thePlaybookRefusesWhatItMustAndVerifiesTheSiteGiven)
{
    FakeHttpServer site;
    FakeHttpServer::Reply ok = FakeHttpServer::json("{}");
    site.setReply(QStringLiteral("HEAD"), QStringLiteral("/"), ok);
    site.setReply(QStringLiteral("GET"), QStringLiteral("/"), ok);
    const QString host = QStringLiteral("127.0.0.1");
    // The production server is a setting, empty until set: nothing to verify.
    EXPECT_EQ(DevevuvAdovOra::run(QStringLiteral("verify_no_redirect"), QString()).text,
              "Error: the production server address is not set (setting \"duzive.site.productionServer\").");
    // Set only after the first call, which needs the empty setting. From here on, calls without a
    // target use this server and the fake site's port.
    SiteOperationsSettings::productionServer.set(host);
    SiteOperationsSettings::sitePort.set(site.port());
    SiteOperationsSettings::publicDomain.set(QStringLiteral("maker.example"));

    // Action names are matched without regard to case, and "-" counts as "_", so this runs
    // verify_no_redirect.
    const QString verdict = DevevuvAdovOra::run(QStringLiteral("Verify-No-Redirect"), QString()).text;
    EXPECT_TRUE(verdict.startsWith("🛡 Anti-cheat verify for " + host + "\n")) << verdict.toStdString();
    EXPECT_EQ(site.requests().size(), 2);
    // "/admin" has no reply set up at this point. That gives a warning but doesn't turn the
    // verdict into a failure.
    EXPECT_TRUE(verdict.endsWith("\n---\n✅ PASS — no redirect to the maker's site\n⚠️ /admin not 200 yet — required for PASS"))
        << verdict.toStdString();

    // A redirect to the maker's site fails; "/admin" answering 200 is reachable.
    FakeHttpServer::Reply redirect;
    redirect.status = 301;
    // The address lies on the domain set as publicDomain above, which is what makes this redirect
    // count as one to the maker's site.
    redirect.headers = {{"Location", "https://maker.example/"}};
    site.setReply(QStringLiteral("HEAD"), QStringLiteral("/"), redirect);
    site.setReply(QStringLiteral("HEAD"), QStringLiteral("/admin"), ok);
    // The port is part of the target here, so the call takes its server from the argument and not
    // from the settings.
    const QString redirected = DevevuvAdovOra::verifyNoRedirect(QStringLiteral("127.0.0.1:%1").arg(site.port())).text;
    EXPECT_TRUE(redirected.contains("\n---\n❌ FAIL — a redirect to the maker's site")) << redirected.toStdString();
    EXPECT_TRUE(redirected.endsWith("\n✅ /admin reachable")) << redirected.toStdString();

    // "FULL" is recognised as the blocked action "full", whereas an unknown action is repeated as
    // typed, followed by the allowed ones.
    EXPECT_TRUE(DevevuvAdovOra::run(QStringLiteral("FULL"), host).text.startsWith("⛔ BLOCKED — cheating action 'full' is disabled in DUZIVE.\n"));
    EXPECT_TRUE(DevevuvAdovOra::run(QStringLiteral("Mirror-Site"), host).text.startsWith("Unknown action 'Mirror-Site'.\nAllowed: "));
    // With an empty target the playbook names the server from the settings.
    EXPECT_TRUE(DevevuvAdovOra::run(QStringLiteral("playbook"), QString()).text.contains("Target: " + host));
    EXPECT_TRUE(DevevuvAdovOra::verifyNoRedirect(QStringLiteral("x;touch ") + marker()).text.startsWith("Error: "));
    EXPECT_FALSE(QFileInfo::exists(marker()));
}

TEST_F(ServerOpsToolsTest, handlersReadTheirArgumentChains)
{
    declareAllTools();
    // The fake crontab exits with 1 here because its file doesn't exist yet. The tool shows that
    // as an empty crontab and not as an error.
    EXPECT_EQ(ToolExecutor::run(QStringLiteral("list_cron"), {}, std::nullopt), "⏰ Crontab:\n(no crontab)\n");
    // Only the command is given, so the expected line shows both defaults: the schedule "0 * * *
    // *", once an hour, and the label "job".
    ToolExecutor::run(QStringLiteral("install_cron"), {{"command", "true"}}, std::nullopt);
    EXPECT_EQ(Utf8File::read(crontabFile()), "0 * * * * true # vodozev:job\n");

    // "serial_write": data defaults to command; an empty data is still data.
    EXPECT_EQ(ToolExecutor::run(QStringLiteral("serial_write"), {{"port", "COM3"}, {"command", "AT"}}, std::nullopt),
              "Error: port must be like /dev/cu.usbserial-110");
    // "probe_device" falls back to the URL when the host is empty.
    EXPECT_TRUE(ToolExecutor::run(QStringLiteral("probe_esp"), {{"host", ""}, {"url", "bad url"}}, std::nullopt).startsWith("Error: host must"));
    EXPECT_TRUE(ToolExecutor::run(QStringLiteral("server_clone_ops"), {}, std::nullopt).startsWith("# Site operations playbook"));
}
