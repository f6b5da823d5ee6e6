#include "services/jobs/JobVerifier.h"

#include "services/remote/SiteOperationsSettings.h"
#include "services/foundation/TaskAuditLog.h"
#include "services/tools/ShellRunner.h"
#include "services/tools/ToolDispatcher.h"
#include "support/DeclaredTools.h"
#include "support/FakeHttpServer.h"
#include "support/InstalledStudioFixture.h"
#include "support/MissionSamples.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedToolHandlers.h"
#include "support/ScriptedToolText.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QScopeGuard>

namespace {

const QString kDomain = QStringLiteral("maker.example");

class JobVerifierTest : public InstalledStudioFixture {
protected:
    void SetUp() override
    {
        InstalledStudioFixture::SetUp();
        declareAllTools();
        project = projects + "/Shop";
        ASSERT_TRUE(QDir().mkpath(project));
    }

    JobVerifier::Result verify(const QStringList& tests, const QString& root = QString())
    {
        MissionJob job = MissionSamples::job("job-2", MissionJobStatus::running);
        job.title = "Checkout";
        job.acceptanceTests = tests;
        return QCoro::waitFor(JobVerifier::verify(&context, job, root.isEmpty() ? project : root));
    }
    // The production site played by a server on 127.0.0.1.
    void configureSite(FakeHttpServer& site)
    {
        SiteOperationsSettings::productionServer.set(site.host());
        SiteOperationsSettings::publicDomain.set(kDomain);
        SiteOperationsSettings::sitePort.set(site.port());
    }
    static FakeHttpServer::Reply status(int code, QList<QPair<QByteArray, QByteArray>> headers = {})
    {
        FakeHttpServer::Reply reply;
        reply.status = code;
        reply.headers = std::move(headers);
        return reply;
    }

    // What the build tool answers for a build it ran: its text and its own verdict.
    ToolResult built(const QString& text, bool succeeded) const
    {
        return ToolResult::success(text, {ToolEffects::BuildFinished{project, succeeded}});
    }

    QObject context;
    ScriptedDialogs::Scope dialogs;
    QString project;
};

TEST_F(JobVerifierTest, EachTestTextRunsTheFirstCheckItsWordsName)
{
    FakeHttpServer site;
    site.setHandler([](const FakeHttpServer::RecordedRequest&) { return status(200); });
    configureSite(site);
    const QString address = "http://127.0.0.1:" + QString::number(site.port());
    const QString health = "curl -sf --connect-timeout 5 http://127.0.0.1:8000/health || curl -sf --connect-timeout 5 "
                           "http://localhost:8000/health || echo 'no local health endpoint'";
    struct Case {
        const char* test;
        QString tool; // empty: no tool, a request to the site
        QString argument; // the command, or the project type
    };
    const Case cases[] = {
        {"xcodebuild succeeds and pytest passes", "build_project", "apple_app"},
        {"  BUILD\n", "build_project", "apple_app"},
        {"pytest passes after build_project", "run_project_tests", "python_server"},
        {"unittest", "run_project_tests", "python_server"},
        {"build_project then run_project_tests", "build_project", "apple_app"},
        {"no redirect on admin, http 200", "", ""},
        {"admin answers http 200", "run_terminal", "curl -sI --connect-timeout 12 " + address + "/admin 2>&1 | head -10"},
        {"VADUDEV_OZU verify with curl :80", "", ""},
        {"curl health on :80", "run_terminal", "curl -sI --connect-timeout 12 " + address + "/ 2>&1 | head -12"},
        {"curl /health answers", "run_terminal", health},
        {"test_project smoke", "run_project_tests", "apple_app"},
        {"smoke test passes", "run_terminal",
         "test -f smoke_test.sh && bash smoke_test.sh 2>&1 | tail -20 || echo 'no smoke_test.sh'"},
        {"Shell: ls Dist", "run_terminal", "ls dist"},
        {"Build the app", "run_terminal", "Build the app"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.test);
        ScriptedToolHandlers tools;
        tools.registerToolResults("build_project", {built("✅ built", true)});
        tools.registerToolHandler("run_project_tests", QStringList{"2 passed"});
        tools.registerToolHandler("run_terminal", QStringList{"HTTP/1.1 200 OK\n{\"status\":\"ok\"}"});
        site.clearRequests();

        verify({c.test});
        const QList<ScriptedToolHandlers::Call> calls = tools.calls();
        if (c.tool.isEmpty()) {
            EXPECT_TRUE(calls.isEmpty());
            QStringList paths;
            for (const FakeHttpServer::RecordedRequest& request : site.requests())
                paths.append(request.method + " " + request.path);
            EXPECT_EQ(paths, (QStringList{"HEAD /", "HEAD /admin"}));
            continue;
        }
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].name, c.tool);
        EXPECT_EQ(calls[0].projectRoot, project);
        if (c.tool == "run_terminal") {
            EXPECT_EQ(calls[0].args.value("command").toString(), c.argument);
            EXPECT_EQ(calls[0].args.value("cwd").toString(), project);
        } else {
            EXPECT_EQ(calls[0].args.value("project_type").toString(), c.argument);
            EXPECT_EQ(calls[0].args.value("path").toString(), project);
        }
    }
}

TEST_F(JobVerifierTest, TheFirstFailingTestEndsTheVerification)
{
    ScriptedToolHandlers tools;
    tools.registerToolResults("build_project",
                              {built("❌ BUILD FAILED: missing main", false), built("** BUILD SUCCEEDED **", true)});
    tools.registerToolHandler("run_project_tests", QStringList{"3 passed"});
    const JobVerifier::Result failed = verify({"build", "pytest passes"});
    EXPECT_FALSE(failed.passed);
    EXPECT_EQ(failed.failedTest, "build");
    EXPECT_EQ(failed.report, "🧪 Verifying job-2: Checkout\n--- build ---\n❌ BUILD FAILED: missing main\n"
                             "❌ Failed acceptance test: build");
    EXPECT_EQ(tools.names(), QStringList{"build_project"});

    const JobVerifier::Result passed = verify({"xcodebuild", "pytest"});
    EXPECT_TRUE(passed.passed);
    EXPECT_EQ(passed.failedTest, std::nullopt);
    EXPECT_EQ(passed.report, "🧪 Verifying job-2: Checkout\n--- xcodebuild ---\n** BUILD SUCCEEDED **\n"
                             "--- pytest ---\n3 passed\n✅ All acceptance tests passed");

    EXPECT_EQ(verify({}), (JobVerifier::Result{true, "No acceptance tests — auto-pass", std::nullopt}));
}

TEST_F(JobVerifierTest, OutputMarkersDecideEachKind)
{
    struct Case {
        const char* test;
        const char* tool;
        ToolResult output;
        bool passes;
    };
    const auto text = [](const char* output) { return scriptedTextResult(QString::fromUtf8(output)); };
    const Case cases[] = {
        {"build", "build_project", built("** BUILD SUCCEEDED **", true), true},
        {"build", "build_project", text("Error: xcodebuild: command not found"), false},
        {"pytest", "run_project_tests", text("5 passed in 0.1s"), true},
        {"pytest", "run_project_tests", text("1 FAILED, 4 passed"), false},
        {"pytest", "run_project_tests", text("Error: no tests"), false},
        {"pytest", "run_project_tests", text("collected 0 items"), false},
        {"run_project_tests", "run_project_tests", text("ok"), true},
        {"run_project_tests", "run_project_tests", ToolResult::failure("❌ tests did not run"), false},
        {"smoke", "run_terminal", text("no smoke_test.sh"), true},
        {"smoke", "run_terminal", text("step 2 failed"), false},
        {"shell: make check", "run_terminal", text("all good"), true},
        {"shell: make check", "run_terminal", text("make: *** Error 2"), false},
        {"./check.sh", "run_terminal", text(""), false},
        {"./check.sh", "run_terminal", text("bash: ./check.sh: Command not found"), false},
        {"curl health", "run_terminal", text("{\"up\": true}"), false},
        {"curl health", "run_terminal", text("{\"state\": \"ok\"}"), true},
        {"curl health", "run_terminal", text("no local health endpoint"), false},
        // The result's verdict decides, not its words: each of these says the opposite.
        {"build", "build_project", built("❌ BUILD FAILED", true), true},
        {"build", "build_project", built("✅ BUILD SUCCEEDED", false), false},
        {"build", "build_project", ToolResult::failure("✅ built"), false},
        {"run_project_tests", "run_project_tests", ToolResult::failure("✅ ok"), false},
        {"run_project_tests", "run_project_tests", ToolResult::success("❌ 3 passed"), true},
        {"shell: make check", "run_terminal", ToolResult::refusedBy(ToolRefusal::safetyGate, "all good"), false},
        {"shell: make check", "run_terminal", ToolResult::success("❌ Safety gate: fine"), true},
        {"curl health", "run_terminal", ToolResult::refusedBy(ToolRefusal::userDeclined, "{\"status\": \"ok\"}"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.test) + " / " + c.output.text.toStdString());
        ScriptedToolHandlers tools;
        tools.registerToolResults(c.tool, {c.output});
        EXPECT_EQ(verify({c.test}).passed, c.passes);
    }
}

TEST_F(JobVerifierTest, CommandsRunForRealInTheProjectFolder)
{
    ASSERT_TRUE(QDir().mkpath(project + "/dist"));
    ASSERT_TRUE(writeTestFile(project + "/dist/app.js", "x"));
    const JobVerifier::Result listed = verify({"Shell: LS Dist"});
    EXPECT_TRUE(listed.passed) << listed.report.toStdString();
    EXPECT_TRUE(listed.report.contains("app.js"));

    EXPECT_TRUE(verify({"smoke test passes"}).passed) << "no smoke_test.sh is no failure";
    ASSERT_TRUE(writeTestFile(project + "/smoke_test.sh", "echo 'login FAIL'\n"));
    EXPECT_FALSE(verify({"smoke test passes"}).passed);

    const JobVerifier::Result missing = verify({"Build the app"});
    EXPECT_FALSE(missing.passed);
    EXPECT_TRUE(missing.report.toLower().contains("command not found")) << missing.report.toStdString();
    EXPECT_EQ(missing.failedTest, "Build the app");

    // Like every agent command, it is audited with its secrets masked.
    EXPECT_TRUE(verify({"test -n sk-abcdefghij1234567890 && echo seen"}).passed);
    const TaskAuditLog::Entry audited = TaskAuditLog::recent(1).first();
    EXPECT_EQ(audited.action, "run_terminal");
    EXPECT_FALSE(audited.detail.contains("sk-abcdefghij1234567890")) << audited.detail.toStdString();
}

TEST_F(JobVerifierTest, GatedCommandsAreRefusedOrAskTheUser)
{
    ASSERT_TRUE(QDir().mkpath(project + "/build"));
    const JobVerifier::Result blocked = verify({"sudo rm -rf /"});
    EXPECT_FALSE(blocked.passed);
    EXPECT_TRUE(blocked.report.contains("❌ Safety gate: ")) << blocked.report.toStdString();
    EXPECT_TRUE(dialogs->asked().isEmpty()) << "a blocked command asks nobody";

    // A high-risk command waits for the user; no yes fails the test and runs nothing.
    const JobVerifier::Result declined = verify({"shell: rm -rf build && echo cleared"});
    EXPECT_FALSE(declined.passed);
    EXPECT_EQ(dialogs->asked(ScriptedDialogs::Kind::Question).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(project + "/build"));

    dialogs->answerQuestion(true);
    const JobVerifier::Result allowed = verify({"shell: rm -rf build && echo cleared"});
    EXPECT_TRUE(allowed.passed) << allowed.report.toStdString();
    EXPECT_FALSE(QFileInfo::exists(project + "/build"));
}

TEST_F(JobVerifierTest, OnlyAProjectInsideTheWorkspaceIsVerified)
{
    ScriptedToolHandlers tools;
    tools.registerToolHandler("run_terminal", QStringList{"fine"});
    const QString elsewhere = testHome.path("Elsewhere/Shop");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    for (const QString& root : {elsewhere, QString("/")}) {
        SCOPED_TRACE(root.toStdString());
        const JobVerifier::Result result = verify({"shell: ls", "smoke"}, root);
        EXPECT_FALSE(result.passed);
        EXPECT_EQ(result.failedTest, "shell: ls");
        EXPECT_TRUE(result.report.contains("is not inside the workspace")) << result.report.toStdString();
    }
    EXPECT_TRUE(tools.calls().isEmpty());
}

TEST_F(JobVerifierTest, SiteChecksNeedTheirSettingsAndCatchARedirectToThePublicDomain)
{
    const JobVerifier::Result unset = verify({"no redirect"});
    EXPECT_FALSE(unset.passed);
    EXPECT_TRUE(unset.report.contains("The production server address is not set (setting \"duzive.site.productionServer\")"));

    FakeHttpServer site;
    configureSite(site);
    SiteOperationsSettings::publicDomain.remove();
    EXPECT_TRUE(verify({"vadudev_ozu verify"}).report.contains("The public domain is not set"));
    configureSite(site);

    site.setHandler([](const FakeHttpServer::RecordedRequest&) { return status(200); });
    EXPECT_TRUE(verify({"no_redirect"}).passed);
    EXPECT_TRUE(verify({"vadudev_ozu verify"}).passed);

    site.setHandler([](const FakeHttpServer::RecordedRequest& request) {
        if (request.path == "/admin")
            return status(301, {{"Location", "https://www." + kDomain.toUtf8() + "/admin"}});
        return status(200);
    });
    const JobVerifier::Result redirected = verify({"anti_cheat"});
    EXPECT_FALSE(redirected.passed);
    EXPECT_TRUE(redirected.report.contains("❌ FAIL — a redirect to the maker's site")) << redirected.report.toStdString();
    EXPECT_FALSE(verify({"vadudev_ozu verify"}).passed);

    // An address in the text is checked instead of the production server.
    SiteOperationsSettings::productionServer.set("192.0.2.1");
    site.clearRequests();
    site.setHandler([](const FakeHttpServer::RecordedRequest&) { return status(200); });
    EXPECT_TRUE(verify({"no redirect at 127.0.0.1"}).passed);
    EXPECT_EQ(site.requests().size(), 2);
}

TEST_F(JobVerifierTest, HeaderChecksPassOnOkUnlessSentToThePublicDomain)
{
    FakeHttpServer site;
    configureSite(site);
    site.setHandler([](const FakeHttpServer::RecordedRequest&) { return status(200); });
    EXPECT_TRUE(verify({"curl http 200"}).passed);
    EXPECT_TRUE(verify({"admin panel answers http"}).passed);

    site.setHandler([](const FakeHttpServer::RecordedRequest&) {
        return status(200, {{"Location", "https://" + kDomain.toUtf8() + "/"}});
    });
    EXPECT_FALSE(verify({"curl http_200"}).passed);
    site.setHandler([](const FakeHttpServer::RecordedRequest&) { return status(404); });
    EXPECT_FALSE(verify({"admin 200"}).passed);
}

TEST_F(JobVerifierTest, PytestRunsOnAPythonProject)
{
    // The system's python3 is the one the python3-pytest package serves; a python3 of
    // the user's own earlier on the PATH may lack pytest.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/usr/bin:/bin:" + path);
    const auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });
    const QString check = ToolExecutor::runTerminal(QStringLiteral("python3 -m pytest --version"), project);
    if (!check.contains("pytest "))
        GTEST_SKIP() << "pytest is not installed for python3: " << check.toStdString();
    ASSERT_TRUE(writeTestFile(project + "/requirements.txt", ""));
    ASSERT_TRUE(writeTestFile(project + "/tests/test_cart.py", "def test_total():\n    assert 2 + 2 == 4\n"));
    const JobVerifier::Result green = verify({"pytest passes"});
    EXPECT_TRUE(green.passed) << green.report.toStdString();

    ASSERT_TRUE(writeTestFile(project + "/tests/test_tax.py", "def test_tax():\n    assert 1 == 2\n"));
    const JobVerifier::Result red = verify({"pytest passes"});
    EXPECT_FALSE(red.passed);
    EXPECT_TRUE(red.report.contains("FAILED")) << red.report.toStdString();
}

TEST_F(JobVerifierTest, TheProjectTypeFollowsItsMarkerFiles)
{
    EXPECT_EQ(JobVerifier::inferProjectType(project), "apple_app");
    ASSERT_TRUE(writeTestFile(project + "/index.html", ""));
    EXPECT_EQ(JobVerifier::inferProjectType(project), "html_site");
    ASSERT_TRUE(writeTestFile(project + "/requirements.txt", ""));
    EXPECT_EQ(JobVerifier::inferProjectType(project), "python_server");
    ASSERT_TRUE(writeTestFile(project + "/project.yml", ""));
    EXPECT_EQ(JobVerifier::inferProjectType(project), "apple_app");
}

} // namespace
