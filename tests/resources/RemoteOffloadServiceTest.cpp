#include "platform/PlatformPaths.h"
#include "services/ai/AIEndpoints.h"
#include "services/remote/SSHHostRegistry.h"
#include "services/resources/RemoteOffloadService.h"
#include "services/resources/RemoteShell.h"
#include "services/resources/ResourceSettings.h"
#include "services/resources/StabilityLogStore.h"
#include "support/DeclaredTools.h"
#include "support/FakeSshLogin.h"
#include "support/ScopedService.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"
#include "tools/LocalSshServer.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace RemoteOffloadService;
using ToolExecutor::ToolArgs;
using Snapshot = ResourceStabilityMonitor::Snapshot;

std::optional<ToolResult> offloadResult(const QString& name, const ToolArgs& args,
                                        const std::optional<QString>& projectRoot, const std::optional<QString>& prompt)
{
    return QCoro::waitFor(tryOffload(name, args, projectRoot, prompt));
}

// The text of the remote result, none when the call stays here.
std::optional<QString> offload(const QString& name, const ToolArgs& args, const std::optional<QString>& projectRoot,
                               const std::optional<QString>& prompt)
{
    const std::optional<ToolResult> result = offloadResult(name, args, projectRoot, prompt);
    return result ? std::optional<QString>(result->text) : std::nullopt;
}

// Which calls may run elsewhere, and how, is declared with each tool.
class RemoteOffloadRulesTest : public DeclaredToolsTest {};

TEST_F(RemoteOffloadRulesTest, HeavyToolsAndLocalOnlyCommands)
{
    const struct {
        const char* name;
        ToolArgs args;
        bool heavy;
    } cases[] = {
        {"run_terminal", {{"command", "npm install"}}, true},
        {"run_terminal", {{"command", "NPM run build && xcodebuild -scheme X"}}, false}, // local only wins
        {"run_terminal", {{"command", "npm run sign; codesign -s - App.app"}}, false},
        {"run_terminal", {{"command", "make"}}, false}, // "make " needs the blank
        {"run_terminal", {{"command", "make all"}}, true},
        {"run_terminal", {{"command", "git clone https://example.invalid/x"}}, true},
        {"run_terminal", {{"command", "ls -la"}}, false},
        {"run_terminal", {{"command", 42}}, false}, // not text: missing
        {"build_project", {{"project_type", "apple_app"}}, false},
        {"build_project", {{"project_type", "iOS_App"}}, false},
        {"build_project", {{"project_type", "machine_learning"}}, false}, // contains "mac"
        {"build_project", {{"project_type", "python_server"}}, true},
        {"build_project", {}, true},
        {"build_game", {}, true},
        {"build_rom", {}, true},
        {"write_file", {{"command", "npm install"}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isHeavyTool(QString::fromUtf8(c.name), c.args), c.heavy)
            << c.name << " " << c.args.value(QStringLiteral("command")).toString().toStdString();
}

TEST_F(RemoteOffloadRulesTest, AttemptNeedsAPromptConsentOrPressure)
{
    TestHome home;
    Snapshot normal;
    Snapshot warning{0.85, MemoryPressure::Warning, QString(), false, 0.65};
    Snapshot warningRemote{0.85, MemoryPressure::Warning, QString(), true, 0.65};
    Snapshot critical{0.95, MemoryPressure::Critical, QString(), false, 0.35};
    EXPECT_TRUE(shouldAttemptOffload(QString(), normal)); // any prompt, the empty one too
    EXPECT_FALSE(shouldAttemptOffload(std::nullopt, normal));
    EXPECT_FALSE(shouldAttemptOffload(std::nullopt, warning));
    EXPECT_TRUE(shouldAttemptOffload(std::nullopt, warningRemote));
    EXPECT_TRUE(shouldAttemptOffload(std::nullopt, critical));
    ResourceSettings::preferRemoteOffload.set(true);
    EXPECT_TRUE(shouldAttemptOffload(std::nullopt, normal));
}

TEST_F(RemoteOffloadRulesTest, FoldersMapIntoTheRemoteHomeAndAreQuoted)
{
    TestHome home;
    const QString projects = home.home() + QStringLiteral("/Projects");
    EXPECT_EQ(mapToRemotePath(projects + QStringLiteral("/MyApp")), QStringLiteral("./MyApp"));
    ResourceSettings::remoteHomeFolder.set(QStringLiteral("/home/builder"));
    EXPECT_EQ(mapToRemotePath(projects + QStringLiteral("/MyApp")), QStringLiteral("/home/builder/MyApp"));
    EXPECT_EQ(mapToRemotePath(projects + QStringLiteral("/MyApp/src")), QStringLiteral("/home/builder/src"));
    EXPECT_EQ(mapToRemotePath(home.home() + QStringLiteral("/Desktop/Game")), QStringLiteral("/home/builder/Game"));
    EXPECT_EQ(mapToRemotePath(QStringLiteral("/opt/work/tool")), QStringLiteral("/opt/work/tool"));
    EXPECT_EQ(mapToRemotePath(QString()), QStringLiteral("/home/builder"));

    EXPECT_EQ(remoteCommand(QStringLiteral("run_terminal"),
                            {{QStringLiteral("command"), QStringLiteral("npm ci")},
                             {QStringLiteral("cwd"), QStringLiteral("/opt/it's here")}},
                            std::nullopt),
              QStringLiteral("cd '/opt/it'\\''s here' 2>/dev/null || cd ~; npm ci"));
    // No cwd: the project root; its Projects folder maps into the remote home.
    EXPECT_EQ(remoteCommand(QStringLiteral("build_project"), {}, projects + QStringLiteral("/Api")),
              QStringLiteral("cd '/home/builder/Api' 2>/dev/null || cd ~; python3 -m venv .venv 2>/dev/null; source "
                             ".venv/bin/activate 2>/dev/null; pip install -q -r requirements.txt 2>&1; python3 -c "
                             "'import app.main' 2>&1 || python3 -m py_compile app/main.py 2>&1"));
    EXPECT_EQ(remoteCommand(QStringLiteral("build_project"), {{QStringLiteral("project_type"), QStringLiteral("C++")}},
                            QStringLiteral("/srv/x")),
              QStringLiteral("cd '/srv/x' 2>/dev/null || cd ~; cmake -B build -S . 2>&1 && cmake --build build 2>&1 | tail -30"));
    EXPECT_EQ(remoteCommand(QStringLiteral("build_project"), {{QStringLiteral("project_type"), QStringLiteral("react")}},
                            QStringLiteral("/srv/x")),
              QStringLiteral("cd '/srv/x' 2>/dev/null || cd ~; npm ci 2>&1 || npm install 2>&1; npm run build 2>&1 | tail -40"));
    // Matched whole here: "node_app" is no node type.
    EXPECT_EQ(remoteCommand(QStringLiteral("build_project"), {{QStringLiteral("project_type"), QStringLiteral("node_app")}},
                            QStringLiteral("/srv/x")),
              QStringLiteral("cd '/srv/x' 2>/dev/null || cd ~; bash build.sh 2>&1 || make 2>&1"));
    EXPECT_EQ(remoteCommand(QStringLiteral("build_project"), {{QStringLiteral("project_type"), QStringLiteral("ios_app")}},
                            QStringLiteral("/srv/x")),
              std::nullopt);
    EXPECT_EQ(remoteCommand(QStringLiteral("build_rom"), {{QStringLiteral("path"), QStringLiteral("/srv/rom")}}, std::nullopt),
              QStringLiteral("cd '/srv/rom' 2>/dev/null || cd ~; bash build.sh 2>&1 || make 2>&1"));
}

// A heavy call may only leave this machine for a host the user configured, and only
// past the command gate.
class OffloadGuardsTest : public TestHomeFixture {
protected:
    void SetUp() override
    {
        declareAllTools();
    }

    int runs = 0;
    ScopedService<SshLogin> ssh{std::make_shared<FakeSshLogin>([this](auto&&...) {
        ++runs;
        return QStringLiteral("remote output");
    })};
    ScriptedDialogs::Scope dialogs;
};

TEST_F(OffloadGuardsTest, NothingIsSentToAHostWithoutProfile)
{
    const ToolArgs args{{QStringLiteral("command"), QStringLiteral("npm install")}};
    EXPECT_EQ(offload(QStringLiteral("run_terminal"), args, std::nullopt, QStringLiteral("build")), std::nullopt);
    EXPECT_EQ(runs, 0);
}

TEST_F(OffloadGuardsTest, TheGateRatesTheModelsOwnCommand)
{
    AIClient::EndpointSettings::lanHost.set(QStringLiteral("127.0.0.1"));
    writeTestFile(SSHHostRegistry::profilePath(), R"({"127.0.0.1": {"user": "builder", "auth": "key"}})");

    auto result = offload(QStringLiteral("run_terminal"),
                          {{QStringLiteral("command"), QStringLiteral("npm run x; rm -rf /")}}, std::nullopt,
                          QStringLiteral("build"));
    EXPECT_EQ(result, QStringLiteral("❌ Safety gate: Blocked destructive system command"));
    // The refusal is typed as one: the step did not run, whatever its words.
    const std::optional<ToolResult> refused = offloadResult(
        QStringLiteral("run_terminal"), {{QStringLiteral("command"), QStringLiteral("npm run x; rm -rf /")}},
        std::nullopt, QStringLiteral("build"));
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->ok);
    EXPECT_EQ(refused->refusal, ToolRefusal::safetyGate);

    // "sudo" at the start of the model's command is asked about, although the remote
    // line begins with the folder change.
    result = offload(QStringLiteral("run_terminal"), {{QStringLiteral("command"), QStringLiteral("sudo npm i -g x")}},
                     std::nullopt, QStringLiteral("build"));
    EXPECT_EQ(result, QStringLiteral("❌ Safety gate: user cancelled high-risk command"));
    EXPECT_EQ(dialogs->asked(ScriptedDialogs::Kind::Question).size(), 1);
    EXPECT_EQ(runs, 0);

    dialogs->answerQuestion(true);
    result = offload(QStringLiteral("run_terminal"), {{QStringLiteral("command"), QStringLiteral("sudo npm i -g x")}},
                     std::nullopt, QStringLiteral("build"));
    EXPECT_EQ(result, QStringLiteral("☁️ Heavy step on 127.0.0.1 — keeping this computer responsive\nremote output"));
    EXPECT_EQ(runs, 1);

    // Light calls and Apple builds stay here without asking anyone.
    EXPECT_EQ(offload(QStringLiteral("run_terminal"), {{QStringLiteral("command"), QStringLiteral("ls")}}, std::nullopt,
                      QStringLiteral("build")),
              std::nullopt);
    EXPECT_EQ(offload(QStringLiteral("build_project"), {{QStringLiteral("project_type"), QStringLiteral("mac_app")}},
                      std::nullopt, QStringLiteral("build")),
              std::nullopt);
    EXPECT_EQ(runs, 1);
}

TEST_F(OffloadGuardsTest, ConsentIsRecordedEachTime)
{
    // The models are quieted on the loopback only.
    AIClient::EndpointSettings::lanHost.set(QStringLiteral("127.0.0.1"));
    AIClient::EndpointSettings::lanOllamaPort.set(1);
    AIClient::EndpointSettings::localOllamaPort.set(1);
    confirmUserOffload();
    confirmUserOffload();
    EXPECT_TRUE(ResourceSettings::preferRemoteOffload.value());
    QList<StabilityLogStore::Entry> entries;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            entries = StabilityLogStore::load();
            return entries.size() == 2;
        },
        5000));
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.kind, QStringLiteral("offload_confirmed"));
        EXPECT_EQ(entry.detail, QStringLiteral("user confirmed remote offload"));
        EXPECT_EQ(entry.memoryPressure, QStringLiteral("normal"));
    }
}

// Against a real sshd on 127.0.0.1 with a key made for the test.
class RemoteOffloadSshTest : public TestHomeFixture {
protected:
    void SetUp() override
    {
        declareAllTools();
        if (!server.startError().isEmpty()) {
            if (::getuid() == 0)
                FAIL() << server.startError().toStdString();
            GTEST_SKIP() << "sshd needs root here: " << server.startError().toStdString();
        }
        qputenv("PATH", server.binFolder().toUtf8() + ':' + savedPath);
        remoteHome = testHome.path(QStringLiteral("remote"));
        QDir().mkpath(remoteHome + QStringLiteral("/MyApp"));
        ResourceSettings::remoteHomeFolder.set(remoteHome);
        AIClient::EndpointSettings::lanHost.set(QStringLiteral("127.0.0.1"));
        configure(QStringLiteral("127.0.0.1"));
    }
    void TearDown() override { qputenv("PATH", savedPath); }

    void configure(const QString& host)
    {
        const QJsonObject profile{{QStringLiteral("user"), LocalSshServer::currentUser()},
                                  {QStringLiteral("auth"), QStringLiteral("key")},
                                  {QStringLiteral("identity_file"), server.clientKey()}};
        writeTestFile(SSHHostRegistry::profilePath(), QJsonDocument(QJsonObject{{host, profile}}).toJson());
    }

    std::optional<QString> runNpmStep(const QString& marker)
    {
        const ToolArgs args{{QStringLiteral("command"), QStringLiteral(": npm step; pwd; touch ") + marker},
                            {QStringLiteral("cwd"), testHome.home() + QStringLiteral("/Projects/MyApp")}};
        return offload(QStringLiteral("run_terminal"), args, std::nullopt, QStringLiteral("build the app"));
    }

    QByteArray savedPath = qgetenv("PATH");
    LocalSshServer server;
    QString remoteHome;
};

TEST_F(RemoteOffloadSshTest, HeavyCommandRunsRemotelyInTheMappedFolder)
{
    const auto result = runNpmStep(QStringLiteral("ran-remotely"));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->startsWith(QStringLiteral("☁️ Heavy step on 127.0.0.1 — keeping this computer responsive\n")))
        << result->toStdString();
    EXPECT_TRUE(result->contains(remoteHome + QStringLiteral("/MyApp\n"))) << result->toStdString();
    EXPECT_TRUE(QFile::exists(remoteHome + QStringLiteral("/MyApp/ran-remotely")));
}

TEST_F(RemoteOffloadSshTest, AHostKeyThatChangedIsRefusedAndNothingRuns)
{
    ASSERT_TRUE(runNpmStep(QStringLiteral("first")));
    ASSERT_TRUE(QFile::exists(remoteHome + QStringLiteral("/MyApp/first")));

    // The server now shows another key than the one recorded at the first run.
    const QString knownHosts = PlatformPaths::home() + QStringLiteral("/.ssh/known_hosts");
    ASSERT_TRUE(writeTestFile(knownHosts, (server.knownHostsName() + QLatin1Char(' ') + server.otherHostKeyLine()
                                           + QLatin1Char('\n'))
                                              .toUtf8()));
    const auto result = runNpmStep(QStringLiteral("second"));
    ASSERT_TRUE(result); // shown to the user, not quietly run here instead
    EXPECT_TRUE(result->contains(QStringLiteral("Error: host key verification failed for 127.0.0.1")))
        << result->toStdString();
    EXPECT_FALSE(QFile::exists(remoteHome + QStringLiteral("/MyApp/second")));
}

TEST_F(RemoteOffloadSshTest, AnUnreachableHostLeavesTheCallToRunHere)
{
    // Nothing listens there: ssh ends with 255 before the command ran.
    AIClient::EndpointSettings::lanHost.set(QStringLiteral("127.0.0.3"));
    configure(QStringLiteral("127.0.0.3"));
    EXPECT_EQ(runNpmStep(QStringLiteral("never")), std::nullopt);
    EXPECT_FALSE(QFile::exists(remoteHome + QStringLiteral("/MyApp/never")));
}

TEST_F(RemoteOffloadSshTest, ProbeMeasuresTheRemoteHostsMemory)
{
    ResourceStabilityMonitor monitor;
    const QString meminfo = testHome.path(QStringLiteral("meminfo"));
    writeTestFile(meminfo, "MemTotal: 1000 kB\nMemAvailable: 100 kB\n");
    monitor.setMeminfoPath(meminfo);
    // The first contact's "Permanently added" warning comes before the number and
    // spoils that reading; the second one is stored.
    for (int round = 0; round < 2; ++round) {
        monitor.refresh();
        ASSERT_TRUE(monitor.isProbing());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.isProbing(); }, 30000));
    }
    const auto measured = monitor.remoteMeasurement(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(measured);
    EXPECT_GT(measured->ratio, 0.0);
    EXPECT_LE(measured->ratio, 1.0);
}

} // namespace
