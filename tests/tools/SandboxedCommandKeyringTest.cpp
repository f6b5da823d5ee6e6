#include "EnvironmentScope.h"

#include "platform/PlatformPaths.h"
#include "platform/ProcessRunner.h"
#include "platform/Sandbox.h"
#include "services/tools/ShellRunner.h"
#include "services/tools/ToolContext.h"
#include "support/EventLoopWait.h"
#include "support/OrdinaryUserRun.h"
#include "ToolLayerFixture.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr long kGetKeyringId = 0;        // KEYCTL_GET_KEYRING_ID
constexpr long kJoinSessionKeyring = 1;  // KEYCTL_JOIN_SESSION_KEYRING
constexpr long kInvalidate = 21;         // KEYCTL_INVALIDATE
constexpr long kSessionKeyring = -3;     // KEY_SPEC_SESSION_KEYRING
constexpr long kUserKeyring = -4;        // KEY_SPEC_USER_KEYRING

// A program that tries what `keyctl print` and `keyctl search @s` do on the session key
// it is given, then links the user keyring into its own session keyring and looks for the
// user key there (python3 <it> <keyctl syscall> <add_key syscall> <key id> <description>
// <user key's description>); it prints the id of its own session keyring, and checks that
// a key it adds there is its own to read.
const char kKeyReader[] = R"(import ctypes, sys
libc = ctypes.CDLL(None, use_errno=True)
libc.syscall.restype = ctypes.c_long
keyctl, add_key, key = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
description, user = sys.argv[4].encode(), sys.argv[5].encode()
L = ctypes.c_long
def read(serial):
    buffer = ctypes.create_string_buffer(128)
    size = libc.syscall(L(keyctl), L(11), L(serial), buffer, L(128))
    return buffer.raw[:size].decode() if size > 0 else 'refused'
def search(name):
    return libc.syscall(L(keyctl), L(10), L(-3), b'user', name, L(0))
print('read:', read(key))
print('search:', 'found' if search(description) > 0 else 'none')
print('session:', libc.syscall(L(keyctl), L(0), L(-3), L(0)))
libc.syscall(L(keyctl), L(8), L(-4), L(-3))
found = search(user)
print('user:', read(found) if found > 0 else 'none')
mine = libc.syscall(L(add_key), b'user', b'mine', b'own-key', L(7), L(-3))
print('own:', read(mine) if mine > 0 else 'none')
)";

// A key added for a test, invalidated at the end of it (the user keyring outlives the
// test program).
struct TestKey {
    long id = -1;
    TestKey(const QByteArray& description, const char* payload, long keyring)
        : id(::syscall(SYS_add_key, "user", description.constData(), payload, std::strlen(payload), keyring))
    {
    }
    ~TestKey()
    {
        if (id > 0)
            ::syscall(SYS_keyctl, kInvalidate, id);
    }
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;
};

// The commands of the agent under each sandbox, as run_terminal's handler runs them.
class SandboxedCommandKeyringTest : public ToolLayerFixture, public ::testing::WithParamInterface<Sandbox::Mechanism> {
protected:
    SandboxedCommandKeyringTest()
        : mechanism("DUZIVE_SANDBOX", GetParam() == Sandbox::Mechanism::bubblewrap ? "bubblewrap" : "landlock")
    {
    }

    void SetUp() override
    {
        if (Sandbox::mechanism() != GetParam())
            GTEST_SKIP() << Sandbox::mechanismName(GetParam()).toStdString() << " is not available here";
        project = testHome.home() + QStringLiteral("/DUZIVE/Projects/App");
        ASSERT_TRUE(writeTestFile(project + QStringLiteral("/README.md"), "# App\n"));
    }

    QString runInSandbox(const QString& command)
    {
        ToolContext context;
        context.sandboxed = true;
        context.workspace = project;
        const ToolContextScope scope(context);
        return ToolExecutor::runTerminal(command, project);
    }

    EnvironmentScope mechanism;
    QString project;
};

} // namespace

// A key in the session keyring DUZIVE runs in (a file system's key, a token a tool keeps
// there) is out of a command's reach: the command runs in a session keyring of its own,
// where its own keys still work. Where it has a user namespace of its own, the user
// keyring it sees is another one too. The same command outside the sandbox reads both.
TEST_P(SandboxedCommandKeyringTest, DuzivesSessionKeysAreOutOfReach)
{
    // This thread's own session keyring stands for the login session's.
    const long session = ::syscall(SYS_keyctl, kJoinSessionKeyring, nullptr);
    if (session < 0)
        GTEST_SKIP() << "no keyrings here: " << std::strerror(errno);
    const QByteArray description = "duzive-test-key-" + QByteArray::number(::getpid());
    const TestKey key(description, "session-secret", kSessionKeyring);
    const TestKey userKey(description + "-user", "user-secret", kUserKeyring);
    ASSERT_GT(std::min(key.id, userKey.id), 0) << std::strerror(errno);
    ASSERT_EQ(::syscall(SYS_keyctl, kGetKeyringId, kSessionKeyring, 0), session);
    const QString reader = project + QStringLiteral("/read_key.py");
    ASSERT_TRUE(writeTestFile(reader, kKeyReader));
    const QString command = QStringLiteral("python3 '%1' %2 %3 %4 %5 %5-user")
                                .arg(reader)
                                .arg(long(SYS_keyctl))
                                .arg(long(SYS_add_key))
                                .arg(key.id)
                                .arg(QString::fromLatin1(description));

    QString unsandboxed;
    {
        EnvironmentScope off("DUZIVE_SANDBOX", "off");
        unsandboxed = runInSandbox(command);
    }
    EXPECT_TRUE(unsandboxed.contains(QLatin1String("read: session-secret"))) << unsandboxed.toStdString();
    EXPECT_TRUE(unsandboxed.contains(QLatin1String("user: user-secret"))) << unsandboxed.toStdString();

    const QString result = runInSandbox(command);
    EXPECT_FALSE(result.contains(QLatin1String("session-secret"))) << result.toStdString();
    EXPECT_TRUE(result.contains(QLatin1String("read: refused"))) << result.toStdString();
    EXPECT_TRUE(result.contains(QLatin1String("search: none"))) << result.toStdString();
    EXPECT_FALSE(result.contains(QStringLiteral("session: %1\n").arg(session))) << result.toStdString();
    EXPECT_TRUE(result.contains(QLatin1String("own: own-key"))) << result.toStdString();
    if (Sandbox::namespacesUsable()) {
        EXPECT_FALSE(result.contains(QLatin1String("user-secret"))) << result.toStdString();
    }
}

// ssh and git still reach the user's keys through the agent's socket: the keyring of their
// own takes nothing from them.
TEST_P(SandboxedCommandKeyringTest, TheUsersSshAgentStillAnswers)
{
    const QString sshAgent = Executables::find(QStringLiteral("ssh-agent"));
    const QString sshKeygen = Executables::find(QStringLiteral("ssh-keygen"));
    if (sshAgent.isEmpty() || sshKeygen.isEmpty())
        GTEST_SKIP() << "openssh-client is not installed";
    const QString socket = testHome.root() + QStringLiteral("/agent/ssh.sock");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(socket).path()));
    ProcessRunner::Options agent;
    agent.executable = sshAgent;
    agent.arguments = {QStringLiteral("-D"), QStringLiteral("-a"), socket};
    const ProcessRunner::Detached running = ProcessRunner::startDetached(agent);
    ASSERT_GT(running.pid, 0) << running.error.toStdString();
    ASSERT_TRUE(processEventsUntil([&] { return QFile::exists(socket); }, std::chrono::seconds(20)));
    EnvironmentScope agentSocket("SSH_AUTH_SOCK", QFile::encodeName(socket));

    const QString key = testHome.root() + QStringLiteral("/agent/id_ed25519");
    ProcessRunner::Options made;
    made.executable = sshKeygen;
    made.arguments = {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                      QString(), QStringLiteral("-C"), QStringLiteral("duzive-agent-test"), QStringLiteral("-f"), key};
    ASSERT_EQ(ProcessRunner::run(made).exitCode, 0);
    ProcessRunner::Options added;
    added.executable = QStringLiteral("ssh-add");
    added.arguments = {QStringLiteral("-q"), key};
    ASSERT_EQ(ProcessRunner::run(added).exitCode, 0);

    const QString listed = runInSandbox(QStringLiteral("ssh-add -l"));
    ProcessRunner::terminateDetached(running.pid);
    ProcessRunner::waitForDetached(running.pid, std::chrono::seconds(10));
    EXPECT_TRUE(listed.contains(QLatin1String("duzive-agent-test"))) << listed.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Mechanisms, SandboxedCommandKeyringTest,
                         ::testing::Values(Sandbox::Mechanism::landlock, Sandbox::Mechanism::bubblewrap),
                         [](const auto& info) { return Sandbox::mechanismName(info.param).toStdString(); });

// Run as root, the cases above run once more as an ordinary user.
TEST(SandboxedCommandKeyringAsAnOrdinaryUser, TheCasesHoldThereToo)
{
    EXPECT_PASSES_AS_ORDINARY_USER(QStringLiteral("Mechanisms/SandboxedCommandKeyringTest.*"));
}
