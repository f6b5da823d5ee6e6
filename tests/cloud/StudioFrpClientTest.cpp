#include "services/cloud/StudioFrpClient.h"

#include "platform/ProcessRunner.h"
#include "platform/WorkPool.h"
#include "services/foundation/StudioLog.h"
#include "support/EventLoopWait.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>

namespace {

QString frpLatestLog()
{
    const QList<StudioLogEntry> entries = StudioLog::entries();
    return entries.isEmpty() ? QString() : entries.first().message;
}

QByteArray frpRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What sha256sum makes of the same bytes, as the port.
int frpPortBySha256sum(const QByteArray& bytes)
{
    QProcess sum;
    sum.start(QStringLiteral("sha256sum"), {});
    sum.write(bytes);
    sum.closeWriteChannel();
    sum.waitForFinished();
    return 8000 + int(sum.readAllStandardOutput().left(8).toUInt(nullptr, 16) % 1001);
}

TEST(StudioFrpClientPort, MatchesSha256sumOfTheSameBytesAndStaysInRange)
{
    const QStringList codes{QStringLiteral("123456"), QStringLiteral("000042"), QStringLiteral("999999")};
    const QStringList machines{QStringLiteral("abc"), QStringLiteral("4f1c2e-ünïcode"), QString()};
    for (const QString& code : codes) {
        for (const QString& machine : machines) {
            const int port = StudioFrpClient::portForCode(code, machine);
            EXPECT_EQ(port, frpPortBySha256sum((code + ":" + machine + ":duzive-suite").toUtf8())) << code.toStdString();
            EXPECT_GE(port, 8000);
            EXPECT_LE(port, 9000);
            EXPECT_EQ(port, StudioFrpClient::portForCode(code, machine));
        }
    }
}

TEST(StudioFrpClientHost, OnlyPlainNamesAndAddressesAreHosts)
{
    for (const char* host : {"relay.example.test", "127.0.0.1", "localhost", "::1", "fe80::1", "a-b.c."})
        EXPECT_TRUE(StudioFrpClient::isPlainHost(QString::fromUtf8(host))) << host;
    for (const char* host : {"", "evil\"\nserverPort = 1", "a b", "host/path", "-lead.test", "x'y", "[::1]"})
        EXPECT_FALSE(StudioFrpClient::isPlainHost(QString::fromUtf8(host))) << host;
}

TEST(StudioFrpClientConfiguration, TenLinesWithEscapedStrings)
{
    EXPECT_EQ(StudioFrpClient::configurationText(QStringLiteral("relay.example.test"), 7001,
                                                 QStringLiteral("to\"ken\\\n"), 8123),
              QStringLiteral("serverAddr = \"relay.example.test\"\n"
                             "serverPort = 7001\n"
                             "auth.token = \"to\\\"ken\\\\\\u000a\"\n"
                             "\n"
                             "[[proxies]]\n"
                             "name = \"duzive-session\"\n"
                             "type = \"tcp\"\n"
                             "localIP = \"127.0.0.1\"\n"
                             "localPort = 18787\n"
                             "remotePort = 8123"));
}

// A fake frpc on PATH that records its arguments and a copy of its configuration, and
// waits for SIGTERM (which it records too).
class StudioFrpClientRunTest : public TestHomeFixture {
protected:
    void SetUp() override
    {
        bin = testHome.path(QStringLiteral("bin"));
        record = testHome.path(QStringLiteral("frpc-record"));
        QDir().mkpath(bin);
        QDir().mkpath(record);
        QFile script(bin + QStringLiteral("/frpc"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "dir='%1'\n"
                                    "echo \"$$ $*\" >> \"$dir/args\"\n"
                                    // Renamed into place: the test reads the copy once it exists.
                                    "cp \"$2\" \"$dir/.config-$$\" && mv \"$dir/.config-$$\" \"$dir/config-$$\"\n"
                                    "trap 'echo $$ >> \"$dir/terminated\"; exit 0' TERM\n"
                                    "while :; do sleep 0.05; done\n")
                         .arg(record)
                         .toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin) + ":" + savedPath);
        client.setFolder(testHome.path(QStringLiteral("run/DUZIVE")));
        client.frpHost = QStringLiteral("relay.example.test");
        client.remotePort = 8123;
    }
    void TearDown() override
    {
        client.stop();
        WorkPool::pool()->waitForDone();
        QCoreApplication::processEvents();
        qputenv("PATH", savedPath);
    }

    void writeToken(const QByteArray& token)
    {
        QDir().mkpath(QFileInfo(StudioFrpClient::tokenFilePath()).absolutePath());
        QFile file(StudioFrpClient::tokenFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(token);
    }

    void restartAndWait()
    {
        client.restartFrpc();
        ASSERT_TRUE(processEventsUntil([this] { return !client.isRestarting(); }));
    }

    QString bin;
    QString record;
    QByteArray savedPath;
    StudioFrpClient client;
};

TEST_F(StudioFrpClientRunTest, WithoutAPortOrATokenNothingStarts)
{
    client.remotePort = 0;
    const QString before = frpLatestLog();
    restartAndWait();
    EXPECT_EQ(frpLatestLog(), before) << "no remote port: not even a line";

    client.remotePort = 8123;
    writeToken(" \n\t ");
    restartAndWait();
    EXPECT_EQ(frpLatestLog(), QStringLiteral("Tunnel: no ops token — skipped"));
    EXPECT_FALSE(client.isRunning());
    EXPECT_FALSE(QFile::exists(record + QStringLiteral("/args")));
}

TEST_F(StudioFrpClientRunTest, StartsFrpcWithThePrivateConfigurationAndOneAfterARestart)
{
    writeToken("  s3cr\"et\n");
    restartAndWait();
    ASSERT_TRUE(client.isRunning());
    EXPECT_EQ(frpLatestLog(), QStringLiteral("Tunnel: frpc active on port 8123"));
    for (const StudioLogEntry& entry : StudioLog::entries())
        EXPECT_FALSE(entry.message.contains(QStringLiteral("s3cr"))) << "the token never reaches the log";

    const QString config = client.configurationPath();
    EXPECT_TRUE(config.startsWith(testHome.path(QStringLiteral("run/DUZIVE"))));
    EXPECT_EQ(QFileInfo(config).permissions() & 0x0077, 0) << "owner-only";
    const qint64 first = client.pid();
    ASSERT_TRUE(processEventsUntil([&] { return QFile::exists(record + QStringLiteral("/config-%1").arg(first)); }));
    EXPECT_EQ(frpRead(record + QStringLiteral("/args")), QStringLiteral("%1 -c %2\n").arg(first).arg(config).toUtf8());
    EXPECT_EQ(frpRead(record + QStringLiteral("/config-%1").arg(first)),
              StudioFrpClient::configurationText(QStringLiteral("relay.example.test"), 7001, QStringLiteral("s3cr\"et"),
                                                 8123)
                  .toUtf8());

    // Two restarts at once: the first frpc is ended, one runs after them.
    client.restartFrpc();
    restartAndWait();
    ASSERT_TRUE(client.isRunning());
    EXPECT_NE(client.pid(), first);
    ASSERT_TRUE(processEventsUntil([&] { return frpRead(record + QStringLiteral("/terminated")).contains(QByteArray::number(first)); }));
    ASSERT_TRUE(processEventsUntil(
        [&] { return frpRead(record + QStringLiteral("/args")).contains(QByteArray::number(client.pid()) + " -c"); }));
    // Every frpc but the last was told to end; one still finishing its last nap may take a moment.
    const auto alive = [this] {
        int count = 0;
        for (const QByteArray& line : frpRead(record + QStringLiteral("/args")).trimmed().split('\n'))
            count += ProcessRunner::isDetachedRunning(line.split(' ').first().toLongLong()) ? 1 : 0;
        return count;
    };
    EXPECT_TRUE(processEventsUntil([&] { return alive() == 1; })) << alive() << " running";
    EXPECT_TRUE(client.isRunning());
}

TEST_F(StudioFrpClientRunTest, AnFrpcThatEndsIsNoticedAndTheNextRestartWorks)
{
    writeToken("token");
    restartAndWait();
    ASSERT_TRUE(client.isRunning());
    ::kill(pid_t(client.pid()), SIGKILL);
    ASSERT_TRUE(processEventsUntil([this] { return !client.isRunning(); }));
    EXPECT_TRUE(frpLatestLog().startsWith(QStringLiteral("Tunnel: frpc ended")));
    restartAndWait();
    EXPECT_TRUE(client.isRunning());
}

TEST_F(StudioFrpClientRunTest, NoFrpcOnPathSaysSo)
{
    writeToken("token");
    QFile::remove(bin + QStringLiteral("/frpc"));
    qputenv("PATH", QFile::encodeName(bin));
    restartAndWait();
    EXPECT_EQ(frpLatestLog(), QStringLiteral("Tunnel: frpc binary not found — put frpc on PATH (Debian 12 does not package frp)"));
    EXPECT_FALSE(client.isRunning());
}

} // namespace
