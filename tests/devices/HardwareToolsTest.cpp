/*
 * Runs the hardware tools against real counterparts on this machine: a socat terminal pair, a fake
 * HTTP server, the loopback subnet and a generated Python server. Reports are compared as text,
 * because the tools give refusals as text too, starting with "Error: ". Running through the tests
 * is one marker path in the test home: hostile arguments try to create that file, so its absence
 * at the end shows that no argument ran as a command. A marker check means something only after
 * the calls that carry the hostile text have finished.
 */
#include "files/ProjectFolderFixture.h"

#include "services/devices/HardwareTools.h"
#include "support/FakeHttpServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace {

// Values a model might send to break out of the command line: none may run.
const QStringList kInjections{QStringLiteral("$(touch %1)"), QStringLiteral("`touch %1`"),
                              QStringLiteral("'; touch %1; '"), QStringLiteral("\"; touch %1; \""),
                              QStringLiteral("x\ntouch %1"), QStringLiteral("-o %1")};

class HardwareToolsTest : public ProjectFolderFixture {
protected:
    // The injection strings hold %1 where this path goes, so they must pass through arg(marker())
    // before use.
    QString marker() const { return inHome(QStringLiteral("marker")); }
    QString projectsRoot() const { return inHome(QStringLiteral("DUZIVE/Projects")); }
    bool markerAppeared() const { return QFileInfo::exists(marker()); }

    // Runs a program to its end and answers what it printed.
    static QString output(const QString& program, const QStringList& args)
    {
        // Error output is merged into the answer, so a failing program shows up in the comparison.
        // One that cannot start or runs past 20 seconds gives only what had arrived by then,
        // possibly nothing.
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, args);
        process.waitForFinished(20'000);
        return QString::fromUtf8(process.readAll());
    }
};

// Two connected pseudo-terminals from socat, as a board's serial port and its far end.
class SerialPair {
public:
    explicit SerialPair(const QString& folder)
    {
        m_socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + folder + QStringLiteral("/a"),
                                                QStringLiteral("pty,raw,echo=0,link=") + folder + QStringLiteral("/b")});
        // socat makes the links some time after it starts, so this polls for both, for up to 100 ×
        // 50 ms, or five seconds.
        for (int i = 0; i < 100 && !(QFileInfo::exists(folder + "/a") && QFileInfo::exists(folder + "/b")); ++i)
            QThread::msleep(50);
        // The tools refuse paths outside /dev, so the tests need the terminals behind the links.
        // If the links never appeared these stay empty, which the test's first assertion catches.
        a = QFileInfo(folder + QStringLiteral("/a")).symLinkTarget();
        b = QFileInfo(folder + QStringLiteral("/b")).symLinkTarget();
    }
    ~SerialPair()
    {
        // Waiting after the kill lets the process end before its QProcess member is destroyed.
        m_socat.kill();
        m_socat.waitForFinished();
    }
    QString a;
    QString b;

private:
    QProcess m_socat;
};

} // namespace

TEST_F(HardwareToolsTest, serialDataArrivesIntactAndNothingRuns)
{
    SerialPair pair(inHome(QString()));
    ASSERT_TRUE(pair.a.startsWith("/dev/pts/")) << "socat did not start";
    // Both kinds of quote and a command substitution in one text: shell quoting that handles only
    // one of them would change the data or create the marker.
    const QString data = QStringLiteral("AT+NAME=it's \"q\" $(touch %1)").arg(marker());
    EXPECT_EQ(HardwareTools::serialWrite(pair.a, data, 9600).text, "📡 Serial write\nSent to " + pair.a + ": " + data);
    // The write is over before this read starts, so the text waits in the terminal pair. Zero
    // seconds is raised to one, as the "(1s)" in the heading shows.
    const QString read = HardwareTools::serialRead(pair.b, 9600, 0).text;
    EXPECT_TRUE(read.startsWith("📡 Serial read (1s) from " + pair.b + "\n")) << read.toStdString();
    EXPECT_TRUE(read.contains(data)) << read.toStdString();
    EXPECT_FALSE(markerAppeared());

    // Nothing waiting: "(no data)" once the time is up.
    EXPECT_EQ(HardwareTools::serialRead(pair.b, 9600, 1).text, "📡 Serial read (1s) from " + pair.b + "\n(no data)");
}

TEST_F(HardwareToolsTest, onlySerialDevicesAreWrittenOrRead)
{
    EXPECT_EQ(HardwareTools::serialWrite(inHome(QStringLiteral("port")), QStringLiteral("x"), 115200).text,
              "Error: port must be like /dev/cu.usbserial-110");
    EXPECT_EQ(HardwareTools::serialWrite(QStringLiteral("COM3"), QStringLiteral("x"), 115200).text,
              "Error: port must be like /dev/cu.usbserial-110");
    // A path under /dev gets past the check on the name, so this reaches the second one, on the
    // kind of file. The process id keeps parallel runs from sharing the file.
    const QString regular = QStringLiteral("/dev/shm/duzive-test-port-%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(writeTestFile(regular, ""));
    EXPECT_EQ(HardwareTools::serialWrite(regular, QStringLiteral("x"), 115200).text, "Error: " + regular + " is not a serial device");
    EXPECT_EQ(HardwareTools::serialRead(regular, 115200, 1).text, "Error: " + regular + " is not a serial device");
    // Still empty, so the write was refused before anything reached the file.
    EXPECT_EQ(QFileInfo(regular).size(), 0);
    // The file lies outside the test home and has to be removed by hand.
    QFile::remove(regular);
}

TEST_F(HardwareToolsTest, httpRequestsGoOutAsGivenAndOnlyAsHttp)
{
    FakeHttpServer server;
    server.setReply(QStringLiteral("POST"), QStringLiteral("/light"), FakeHttpServer::json(R"j({"status":"on"})j"));
    const QString url = server.baseUrl() + QStringLiteral("/light");
    const QString body = QStringLiteral(R"j({"name":"it's $(touch %1)"})j").arg(marker());
    // The lower-case method is sent and reported as POST; the server's record below is looked up
    // under that name.
    const QString answer = HardwareTools::httpDevice(url, QStringLiteral("post"), body).text;
    EXPECT_EQ(answer, "🌍 HTTP POST " + url + "\n{\"status\":\"on\"}") << answer.toStdString();
    ASSERT_EQ(server.requests(QStringLiteral("POST"), QStringLiteral("/light")).size(), 1);
    EXPECT_EQ(server.requests().first().body, body.toUtf8());

    // A body naming a file is sent as text, never read from disk.
    EXPECT_TRUE(HardwareTools::httpDevice(url, QStringLiteral("POST"), QStringLiteral("@/etc/passwd")).text.contains("status"));
    EXPECT_EQ(server.requests().last().body, "@/etc/passwd");

    // The last one has the form of a command-line option, which must not reach a program as one.
    for (const QString& bad : {QStringLiteral("ftp://127.0.0.1/x"), QStringLiteral("no url"), QStringLiteral("-o /tmp/x")}) {
        const ToolResult refused = HardwareTools::httpDevice(bad, QStringLiteral("GET"), std::nullopt);
        EXPECT_EQ(refused.text, "Error: url must be http:// or https://");
        EXPECT_FALSE(refused.ok) << qPrintable(bad);
    }
    // The whole text must be a known method; starting with one is not enough.
    EXPECT_TRUE(HardwareTools::httpDevice(url, QStringLiteral("GET -o x"), std::nullopt).text.startsWith("Error: method must be one of"));
    // The answers do not matter here, only that the marker stays absent.
    for (const QString& injection : kInjections)
        HardwareTools::httpDevice(server.baseUrl() + "/" + injection.arg(marker()), QStringLiteral("GET"), std::nullopt).text;
    EXPECT_FALSE(markerAppeared());
}

TEST_F(HardwareToolsTest, aProbeListsTheEndpointsThatAnswer)
{
    FakeHttpServer server;
    FakeHttpServer::Reply page = FakeHttpServer::json("hello device");
    server.setReply(QStringLiteral("GET"), QStringLiteral("/"), page);
    // This path answers with 500 and is missing from the report expected below, while paths with
    // no reply set are listed with their 404.
    server.setReply(QStringLiteral("GET"), QStringLiteral("/status"), FakeHttpServer::json("{}", 500));
    const QString host = QStringLiteral("127.0.0.1:%1").arg(server.port());
    // The blanks around the host are trimmed, so the heading shows it bare.
    const QString report = HardwareTools::probeDevice(QStringLiteral("  ") + host + QStringLiteral("\t")).text;
    EXPECT_EQ(report, "🔍 Probing " + host + "\n  / → HTTP 200\n    hello device\n  /api/status → HTTP 404\n"
                      "  /light/on → HTTP 404\n  /light/off → HTTP 404\n  /relay/1 → HTTP 404\n  /json → HTTP 404\n");
    // With its scheme the URL is used as it is.
    EXPECT_TRUE(HardwareTools::probeDevice(server.baseUrl()).text.contains("  / → HTTP 200\n"));

    for (const QString& injection : kInjections)
        EXPECT_TRUE(HardwareTools::probeDevice(QStringLiteral("127.0.0.1") + injection.arg(marker())).text.startsWith("Error: "));
    EXPECT_FALSE(markerAppeared());
}

TEST_F(HardwareToolsTest, aScanSweepsOnlyTheSubnetGiven)
{
    // Loopback gives one address that is sure to answer. The rest of the report depends on the
    // machine, so only the headings, that address and the closing tip are compared.
    const QString scan = HardwareTools::scanNetwork(QStringLiteral("127.0.0")).text;
    EXPECT_TRUE(scan.startsWith("🌐 Local network scan — subnet 127.0.0\n\n── ARP table (recent devices) ──\n")) << scan.toStdString();
    EXPECT_TRUE(scan.contains("\n── Ping sweep 127.0.0.1-20 ──\n")) << scan.toStdString();
    EXPECT_TRUE(scan.contains("UP  127.0.0.1\n")) << scan.toStdString();
    EXPECT_TRUE(scan.endsWith("\nTip: probe ESP with http_device url=http://IP/status or serial_write for USB."));

    for (const QString& injection : kInjections)
        EXPECT_TRUE(HardwareTools::scanNetwork(QStringLiteral("127.0.0") + injection.arg(marker())).text.startsWith("Error: "));
    EXPECT_FALSE(markerAppeared());
}

TEST_F(HardwareToolsTest, theMockServerServesItsRoutesFile)
{
    const int port = FakeHttpServer().port(); // a port that was free a moment ago
    // The second key closes a string and a call, then runs touch. Pasted into the script as Python
    // code it would create the marker, but only once the script runs, so the marker is checked
    // after the server has been started and used.
    const QString routes = QStringLiteral(R"j({"/light/on": {"status": "on"}, "\"); __import__('os').system('touch %1') #": 1})j")
                               .arg(marker());
    const QString answer = HardwareTools::scaffoldMockServer(QStringLiteral("My Lamp"), port, routes).text;
    // The space in the name is dropped: "My Lamp" becomes MyLamp, plus the suffix.
    const QString folder = projectsRoot() + QStringLiteral("/MyLamp-mock");
    EXPECT_TRUE(answer.startsWith("✅ Mock LAN server scaffolded → " + folder + "\nRun: python3 mock_server.py\n"))
        << answer.toStdString();
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/mock_server.py")).isExecutable());

    QProcess server;
    server.setWorkingDirectory(folder);
    server.start(QStringLiteral("python3"), {QStringLiteral("mock_server.py")});
    // The script's first output is the sign that it is up. Requests sent before that could find
    // the port closed.
    ASSERT_TRUE(server.waitForReadyRead(10'000)) << server.readAllStandardError().toStdString();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    EXPECT_EQ(output(QStringLiteral("curl"), {QStringLiteral("-s"), base + QStringLiteral("/light/on")}), R"j({"status": "on"})j");
    // A path without a route is not an error: the server echoes the path and the method.
    EXPECT_EQ(output(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-X"), QStringLiteral("POST"),
                                              base + QStringLiteral("/other")}),
              R"j({"echo": "/other", "method": "POST"})j");
    server.kill();
    server.waitForFinished();
    EXPECT_FALSE(markerAppeared());

    // Routes that are not a JSON object are refused; a name stays one folder.
    EXPECT_TRUE(HardwareTools::scaffoldMockServer(QStringLiteral("X"), port, QStringLiteral("{'a': True}")).text
                    .startsWith("Error: routes_json must be a JSON object"));
    EXPECT_TRUE(HardwareTools::scaffoldMockServer(QStringLiteral("X"), port, QStringLiteral("[1]")).text
                    .startsWith("Error: routes_json must be a JSON object"));
    // Slashes turn into dashes, giving "..-..-.evil", and the leading dots go, leaving
    // "-..-.evil". With no slash left the name cannot climb out of the projects folder.
    EXPECT_TRUE(HardwareTools::scaffoldMockServer(QStringLiteral("../../.evil"), port, QString()).text
                    .startsWith("✅ Mock LAN server scaffolded → " + projectsRoot() + "/-..-.evil-mock\n"));
    EXPECT_EQ(HardwareTools::scaffoldMockServer(QStringLiteral("X"), 0, QString()).text, "Error: port must be between 1 and 65535");
}
