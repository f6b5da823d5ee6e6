/*
 * Checks which Unix sockets a command run by the agent can connect to. One test parses a table of
 * bound sockets; the others start real listeners outside the sandbox and have run_terminal connect
 * to them with a small Python program. Sockets bound before the command starts are expected to be
 * masked unless they lie in the project. One bound later has no mask, so that case relies on the
 * kernel refusing the connection.
 */
#include "platform/Sandbox.h"
#include "services/foundation/SandboxSockets.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolContext.h"
#include "services/tools/ToolDispatcher.h"
#include "ToolLayerFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>

#include <memory>
#include <vector>

TEST(SandboxSocketsTest, TheTableOfBoundSocketsGivesEachNamedSocketOnce)
{
    // Has the layout of Linux's /proc/net/unix. The inode column is padded and a path may contain
    // blanks, so neither counting single spaces nor taking the last word would give "/run/my
    // app/s.sock". Left out are the heading, the abstract name starting with "@" and the socket
    // without a name; /tmp/tmux-1000/default appears under two inodes and is given once, at its
    // first place.
    const QByteArray table = "Num       RefCount Protocol Flags    Type St Inode Path\n"
                             "0000000012345678: 00000002 00000000 00010000 0001 01 20113 /tmp/tmux-1000/default\n"
                             "0000000012345679: 00000002 00000000 00010000 0001 01  2011 /run/my app/s.sock\n"
                             "000000001234567a: 00000003 00000000 00000000 0001 03 20115 @/tmp/.X11-unix/X0\n"
                             "000000001234567b: 00000003 00000000 00000000 0001 03 20116\n"
                             "000000001234567c: 00000002 00000000 00010000 0001 01 20117 /tmp/tmux-1000/default\n";
    EXPECT_EQ(SandboxSockets::boundPaths(table),
              (QStringList{QStringLiteral("/tmp/tmux-1000/default"), QStringLiteral("/run/my app/s.sock")}));
}

namespace {

class SandboxSocketsCommandTest : public ToolLayerFixture {};

} // namespace

// A server outside listening on a socket of its own (a terminal multiplexer's, which types
// into the user's shells, or a database's) is out of a command's reach wherever its socket
// lies; one the agent's own work listens on in the project stays reachable.
TEST_F(SandboxSocketsCommandTest, OnlySocketsInTheProjectAreReachableOutsideTheSessionsFew)
{
    if (Sandbox::mechanism() == Sandbox::Mechanism::none)
        GTEST_SKIP() << "no sandbox on this machine";
    // Landlock alone does not mask the sockets here; that takes a user namespace, so the
    // expectations below would not apply.
    if (Sandbox::mechanism() == Sandbox::Mechanism::landlock && !Sandbox::namespacesUsable())
        GTEST_SKIP() << "no user namespaces here to mask sockets";
    const QString project = testHome.home() + QStringLiteral("/DUZIVE/Projects/App");
    ASSERT_TRUE(writeTestFile(project + QStringLiteral("/README.md"), "# App\n"));
    const struct {
        QString path;
        bool reachable;
    } sockets[] = {
        {testHome.root() + QStringLiteral("/tmp/tmux-1000/default"), false},
        {testHome.home() + QStringLiteral("/.local/share/db/.s.PGSQL.5432"), false},
        {project + QStringLiteral("/run/app.sock"), true},
    };
    // Bound in place, as a multiplexer's or a database's socket is (Qt binds a
    // world-accessible one under another name and moves it there).
    std::vector<std::unique_ptr<QLocalServer>> servers;
    // All sockets are bound before the first command runs, so each is there to be masked when a
    // sandbox is set up. The folder comes first because bind() does not create one. The vector
    // keeps the servers listening until the test ends.
    for (const auto& socket : sockets) {
        QDir().mkpath(QFileInfo(socket.path).path());
        servers.push_back(std::make_unique<QLocalServer>());
        ASSERT_TRUE(servers.back()->listen(socket.path)) << socket.path.toStdString();
    }
    for (const auto& socket : sockets) {
        // connect() raises an error when refused, so "reached" is printed only after a connection.
        // No server has to accept it: the kernel completes the connection once the socket is
        // listening.
        const QString result = ToolExecutor::run(
            QStringLiteral("run_terminal"),
            ToolExecutor::ToolArgs{{"command", QStringLiteral("python3 -c \"import socket,sys; s=socket.socket(socket.AF_UNIX); "
                                                              "s.connect(sys.argv[1]); print('reached')\" '%1'")
                                                   .arg(socket.path)}},
            project, ToolContext{});
        EXPECT_EQ(result.contains(QLatin1String("reached")), socket.reachable)
            << socket.path.toStdString() << ": " << result.toStdString();
    }
}

// A socket a program outside makes only once the command runs has no mask; where the
// kernel can refuse connecting by path, it is out of reach all the same.
TEST_F(SandboxSocketsCommandTest, ASocketMadeOutsideAfterTheCommandStartedIsOutOfReach)
{
    if (Sandbox::mechanism() == Sandbox::Mechanism::none || Sandbox::landlockAbi() < 9)
        GTEST_SKIP() << "needs Landlock's control of connecting to sockets by path";
    const QString project = testHome.home() + QStringLiteral("/DUZIVE/Projects/App");
    ASSERT_TRUE(writeTestFile(project + QStringLiteral("/README.md"), "# App\n"));
    const QString socket = testHome.root() + QStringLiteral("/later/server.sock");
    // The folder must exist before the server's bind, which would fail without it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(socket).path()));
    QProcess server;
    // The one-second sleep lets the command start before the socket exists. waitForStarted() below
    // confirms only that Python was launched, not that it is listening yet. The final sleep keeps
    // the socket open for 20 seconds, longer than the command's wait for it.
    server.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import socket,sys,time; time.sleep(1); s=socket.socket(socket.AF_UNIX); "
                                 "s.bind(sys.argv[1]); s.listen(); time.sleep(20)"),
                  socket});
    ASSERT_TRUE(server.waitForStarted());
    // The loop looks for the path up to 100 times, 0.1 seconds apart, so it waits about 10 seconds
    // at most, then tries to connect whether or not the socket has appeared.
    const QString result = ToolExecutor::run(
        QStringLiteral("run_terminal"),
        ToolExecutor::ToolArgs{{"command", QStringLiteral("python3 -c \"import os,socket,sys,time\n"
                                                          "for _ in range(100):\n"
                                                          "    if os.path.exists(sys.argv[1]): break\n"
                                                          "    time.sleep(0.1)\n"
                                                          "s=socket.socket(socket.AF_UNIX); s.connect(sys.argv[1]); "
                                                          "print('reached')\" '%1'")
                                               .arg(socket)}},
        project, ToolContext{});
    // Stopped before the checks, so the server is gone whatever they find; waitForFinished() lets
    // the process end before its QProcess is destroyed.
    server.kill();
    server.waitForFinished();
    EXPECT_FALSE(result.contains(QLatin1String("reached"))) << result.toStdString();
    // Tells a refusal from a socket that never appeared: a missing path would also print no
    // "reached", but would fail with "No such file or directory".
    EXPECT_TRUE(result.contains(QLatin1String("Permission denied"))) << result.toStdString();
}
