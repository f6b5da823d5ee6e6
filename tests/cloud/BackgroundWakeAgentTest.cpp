#include "services/cloud/BackgroundWakeAgent.h"

#include "platform/LoginAgent.h"
#include "services/cloud/WakeAgentScript.h"
#include "support/EventLoopWait.h"
#include "support/FakeHttpServer.h"
#include "support/FakeSystemctl.h"
#include "support/FakeVendorCloud.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <csignal>

namespace {

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

const QStringList kLoadSequence{"--user show --property=UnitPath --value",
                                "--user stop com.duzive.studio.wake.service", "--user daemon-reload",
                                "--user enable com.duzive.studio.wake.service",
                                "--user --no-block restart com.duzive.studio.wake.service"};

class BackgroundWakeAgentTest : public TestHomeFixture {
protected:
    BackgroundWakeAgent::Inputs inputs(const QString& root) const
    {
        BackgroundWakeAgent::Inputs in;
        in.root = root;
        in.apiBases = {QStringLiteral("http://127.0.0.1:9"), QStringLiteral("https://cloud.example")};
        in.programName = QStringLiteral("duzive");
        in.machineId = QStringLiteral("MACHINE-1");
        in.appBundlePath = QStringLiteral("/opt/DUZIVE/DUZIVE.app");
        return in;
    }

    // Runs `code` after loading the written script as a module `m` (its loop does not run
    // on import); returns what it printed.
    QString python(const QString& script, const QString& code, const QStringList& arguments = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), testHome.home());
        process.setProcessEnvironment(env);
        QStringList all{QStringLiteral("-c"),
                        QStringLiteral("import json, runpy, subprocess, sys, types\n"
                                       "m = types.SimpleNamespace(**runpy.run_path(sys.argv[1], run_name='wake_poll'))\n")
                            + code,
                        script};
        all += arguments;
        process.start(QStringLiteral("python3"), all);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // The script written for a configuration of our own.
    QString writeScript(const QJsonObject& config)
    {
        const QString configPath = testHome.path(QStringLiteral("wake_agent.json"));
        writeTestFile(configPath, QJsonDocument(config).toJson());
        const QString script = testHome.path(QStringLiteral("wake_poll.py"));
        writeTestFile(script, WakeAgentScript::text(configPath, QStringLiteral("duzive")).toUtf8());
        return script;
    }

    // A stand-in for the installed program in `bundle`, which notes each start.
    static void installProgram(const QString& bundle)
    {
        QDir().mkpath(bundle);
        const QString program = bundle + QStringLiteral("/duzive");
        QFile::remove(program);
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/fake-installed-program"), program));
    }
    static QStringList launches(const QString& bundle)
    {
        return readText(bundle + QStringLiteral("/launches.txt")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    static void endLaunched(const QString& bundle)
    {
        for (const QString& pid : launches(bundle))
            ::kill(pid.toInt(), SIGTERM);
    }

    FakeSystemctl systemctl{testHome.path(QStringLiteral("bin")), LoginAgent::unitFolder()};
};

TEST_F(BackgroundWakeAgentTest, TheFilesAsWrittenWorkAtAPathWithAQuoteSpacesAndNonAsciiLetters)
{
    const QString root = testHome.path(QStringLiteral("it's a \"Ünïcödé\" folder"));
    BackgroundWakeAgent::Result result = BackgroundWakeAgent::sync(inputs(root), nullptr);
    ASSERT_TRUE(result.written);
    EXPECT_EQ(result.agent.route, LoginAgent::Route::SystemdUnit);

    const QString configPath = root + QStringLiteral("/wake_agent.json");
    EXPECT_EQ(QJsonDocument::fromJson(readText(configPath).toUtf8()).object(),
              (QJsonObject{{"machine_id", "MACHINE-1"},
                           {"app_bundle_path", "/opt/DUZIVE/DUZIVE.app"},
                           {"api_bases", QJsonArray{"http://127.0.0.1:9", "https://cloud.example"}}}));
    EXPECT_TRUE(readText(configPath).contains(QStringLiteral("\n    \"machine_id\""))) << "pretty-printed";

    const QString script = root + QStringLiteral("/wake_poll.py");
    EXPECT_EQ(fileMode(script), 0755);
    EXPECT_TRUE(readText(script).startsWith(
        QStringLiteral("#!/usr/bin/env python3\nimport json, os, subprocess, time, urllib.request, urllib.parse\n"
                       "CONFIG = \"")
        + QString(configPath).replace(QLatin1Char('"'), QLatin1String("\\\"")) + QStringLiteral("\"\n")));
    // Python reads the configuration back through the CONFIG line.
    EXPECT_EQ(python(script, QStringLiteral("print(m.CONFIG == sys.argv[1].rsplit('/', 1)[0] + '/wake_agent.json',"
                                            " m.load_cfg()['machine_id'])")),
              QStringLiteral("True MACHINE-1"));

    const QString unit = readText(LoginAgent::unitPath(QStringLiteral("com.duzive.studio.wake")));
    EXPECT_TRUE(unit.contains(QStringLiteral("\nExecStart=") + LoginAgent::unitCommand({"/usr/bin/python3", script})
                              + QStringLiteral("\n")));
    EXPECT_TRUE(unit.contains(QStringLiteral("\nStandardOutput=append:") + root + QStringLiteral("/wake_agent.log\n")));
    EXPECT_TRUE(unit.contains(QStringLiteral("\nStandardError=append:") + root + QStringLiteral("/wake_agent.err\n")));

    // A second sync stops the first copy before it starts the new one: one agent.
    BackgroundWakeAgent::sync(inputs(root), nullptr);
    EXPECT_EQ(systemctl.calls(), kLoadSequence + kLoadSequence);
}

TEST_F(BackgroundWakeAgentTest, AFailedLoadAppendsOneFailureLinePerSyncAndIsNotRestarted)
{
    const QString root = testHome.path(QStringLiteral("support"));
    systemctl.failVerb(QStringLiteral("enable"), 5, QStringLiteral("Failed to enable unit: boom"));
    BackgroundWakeAgent::sync(inputs(root), nullptr);
    BackgroundWakeAgent::sync(inputs(root), nullptr);

    EXPECT_FALSE(systemctl.calls().join('\n').contains(QStringLiteral("restart")));
    const QStringList lines = readText(root + QStringLiteral("/wake_agent.err")).split('\n', Qt::SkipEmptyParts);
    const QRegularExpression failure(
        QStringLiteral(R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\] launchctl bootstrap failed \(exit 5\)$)"));
    ASSERT_EQ(lines.size(), 4);
    for (int i : {0, 2})
        EXPECT_EQ(lines[i], QStringLiteral("Failed to enable unit: boom"));
    for (int i : {1, 3})
        EXPECT_TRUE(failure.match(lines[i]).hasMatch()) << lines[i].toStdString();
    EXPECT_EQ(BackgroundWakeAgent::failureLine(QDateTime::fromSecsSinceEpoch(1769850900, Qt::UTC), 5),
              QStringLiteral("[2026-01-31T09:15:00Z] launchctl bootstrap failed (exit 5)\n"));
}

TEST_F(BackgroundWakeAgentTest, APathWithALineBreakIsRefusedWithNothingWritten)
{
    const QString root = testHome.path(QStringLiteral("a\nb"));
    const BackgroundWakeAgent::Result result = BackgroundWakeAgent::sync(inputs(root), nullptr);
    EXPECT_FALSE(result.written);
    EXPECT_FALSE(result.refusal.isEmpty());
    EXPECT_FALSE(QDir(root).exists());
    EXPECT_TRUE(systemctl.calls().isEmpty());
}

TEST_F(BackgroundWakeAgentTest, TheScriptAsksEachBaseAndTakesTruthyAnswers)
{
    const QString path = QStringLiteral("/api/studio/desktop/wake");
    FakeHttpServer first;
    FakeHttpServer second{QStringLiteral("127.0.0.2")};
    auto reply = [](int status, const char* body) { return FakeHttpServer::json(QByteArray(body), status); };
    struct Case {
        const char* name;
        QString machineId;
        QString firstBaseSuffix;
        FakeHttpServer::Reply firstReply;
        FakeHttpServer::Reply secondReply;
        bool pending;
        int secondAsked;
    };
    const Case cases[] = {
        {"strings count as true", "M", "", reply(200, R"({"ok": "yes", "wake_pending": "yes"})"),
         reply(200, "{}"), true, 0},
        {"a false flag asks the next base", "M", "", reply(200, R"({"ok": true, "wake_pending": false})"),
         reply(200, R"({"ok": true, "wake_pending": 1})"), true, 1},
        {"an error status and a non-object go on", "M", "", reply(500, R"({"ok": true, "wake_pending": true})"),
         reply(200, "[1]"), false, 1},
        {"trailing slashes are trimmed", "M", "//", reply(200, R"({"ok": 1, "wake_pending": true})"),
         reply(200, "{}"), true, 0},
        {"the identifier is percent-encoded whole", "a/b c&d=é+", "",
         reply(200, R"({"ok": true, "wake_pending": true})"), reply(200, "{}"), true, 0},
        {"no identifier asks nobody", "", "", reply(200, R"({"ok": true, "wake_pending": true})"),
         reply(200, "{}"), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        first.clearRequests();
        second.clearRequests();
        first.setReply("GET", path, c.firstReply);
        second.setReply("GET", path, c.secondReply);
        const QString script = writeScript({{"machine_id", c.machineId},
                                            {"api_bases", QJsonArray{first.baseUrl() + c.firstBaseSuffix,
                                                                     second.baseUrl()}}});
        EXPECT_EQ(python(script, QStringLiteral("print(m.poll_wake(m.load_cfg()))")),
                  c.pending ? QStringLiteral("True") : QStringLiteral("False"));
        const auto asked = first.requests("GET", path);
        ASSERT_EQ(asked.size(), c.machineId.isEmpty() ? 0 : 1);
        if (!asked.isEmpty()) {
            EXPECT_EQ(asked[0].queryValue(QStringLiteral("machine_id")), c.machineId);
        }
        EXPECT_EQ(second.requests("GET", path).size(), c.secondAsked);
    }

    // Without its configuration a pass finds nothing to ask.
    QFile::remove(testHome.path(QStringLiteral("wake_agent.json")));
    EXPECT_EQ(python(testHome.path(QStringLiteral("wake_poll.py")), QStringLiteral("print(json.dumps(m.load_cfg()))")),
              QStringLiteral("{}"));
}

TEST_F(BackgroundWakeAgentTest, TheScriptStartsTheInstalledProgramOnlyWhenItIsNotRunning)
{
    const QString bundle = testHome.home() + QStringLiteral("/DUZIVE/DUZIVE.app");
    installProgram(bundle);
    const QString script = writeScript({});
    // Popen counted instead of run, to see the decision alone.
    const QString countStarts = QStringLiteral("starts = []\n"
                                               "subprocess.Popen = lambda *a, **k: starts.append(a)\n"
                                               "m.launch(json.loads(sys.argv[2]))\n"
                                               "print(len(starts))\n");
    auto startsFor = [&](const QString& bundlePath) {
        return python(script, countStarts,
                      {QString::fromUtf8(QJsonDocument(QJsonObject{{"app_bundle_path", bundlePath}}).toJson())});
    };
    EXPECT_EQ(startsFor(testHome.path(QStringLiteral("no such bundle"))), QStringLiteral("0"));
    EXPECT_EQ(startsFor(bundle), QStringLiteral("1"));

    // An empty bundle path falls back to ~/DUZIVE/DUZIVE.app, and the program really starts.
    python(script, QStringLiteral("m.launch({'app_bundle_path': ''})"));
    ASSERT_TRUE(processEventsUntil([&] { return launches(bundle).size() == 1; }));
    EXPECT_EQ(startsFor(bundle), QStringLiteral("0")) << "a running copy answers the wake itself";
    EXPECT_EQ(startsFor(QString()), QStringLiteral("0"));
    endLaunched(bundle);
}

// The whole agent program against the vendor cloud: a wake starts the program once, and
// later passes leave the running copy alone.
TEST_F(BackgroundWakeAgentTest, TheRunningScriptStartsTheProgramOnceOnAWake)
{
    FakeVendorCloud cloud;
    const QString bundle = testHome.path(QStringLiteral("Install/DUZIVE.app"));
    installProgram(bundle);
    const QString script = writeScript(
        {{"machine_id", "MACHINE-1"}, {"app_bundle_path", bundle}, {"api_bases", QJsonArray{cloud.baseUrl()}}});
    cloud.requestWake();

    QProcess agent;
    agent.start(QStringLiteral("python3"), {script});
    ASSERT_TRUE(processEventsUntil([&] { return launches(bundle).size() == 1; }));
    // The fake clears the flag once read; wake again, and let two more passes run.
    cloud.requestWake();
    const QString path = QStringLiteral("/api/studio/desktop/wake");
    const qsizetype before = cloud.requests("GET", path).size();
    EXPECT_TRUE(processEventsUntil([&] { return cloud.requests("GET", path).size() >= before + 2; }));
    EXPECT_EQ(launches(bundle).size(), 1);
    EXPECT_FALSE(cloud.wakePending());
    agent.kill();
    agent.waitForFinished();
    endLaunched(bundle);
}

} // namespace
