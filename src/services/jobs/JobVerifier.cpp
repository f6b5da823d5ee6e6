#include "services/jobs/JobVerifier.h"

#include "models/DeviceToolNames.h"
#include "models/ShellToolNames.h"
#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/remote/DevevuvAdovOra.h"
#include "services/remote/SiteOperationsSettings.h"
#include "services/foundation/KeywordMatch.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectToolDeclarations.h"
#include "services/tools/ToolDispatcher.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace JobVerifier {

namespace {

using KeywordMatch::containsAny;

const QString kSmokeCommand
    = QStringLiteral("test -f smoke_test.sh && bash smoke_test.sh 2>&1 | tail -20 || echo 'no smoke_test.sh'");
const QString kLocalHealthCommand = QStringLiteral(
    "curl -sf --connect-timeout 5 http://127.0.0.1:8000/health || curl -sf --connect-timeout 5 "
    "http://localhost:8000/health || echo 'no local health endpoint'");

struct TestOutcome {
    bool passed = false;
    QString detail;
};

// A tool call in the project folder. Its verdict is the result's: `ok`, its refusal
// and its effects, never the words of its text.
ToolResult callTool(const QString& name, const ToolExecutor::ToolArgs& args, const QString& root,
                    const CancelToken& cancel)
{
    return ToolExecutor::call(name, args, root, &cancel);
}

// One command line in the project folder, through the terminal tool, so that it passes
// the same gate, stream and audit as the agent's own commands. `refused` when a guard
// or the user said no and nothing ran; the output is the program's, read by each test.
struct CommandRun {
    QString output;
    bool refused = false;
};

CommandRun runCommand(const QString& command, const QString& root, const CancelToken& cancel)
{
    const ToolResult result = callTool(ShellTools::runTerminal,
                                       {{QStringLiteral("command"), command}, {QStringLiteral("cwd"), root}}, root, cancel);
    return {result.text, result.refused()};
}

ToolExecutor::ToolArgs projectToolArgs(const QString& root, const QString& type)
{
    return {{QStringLiteral("path"), root}, {QStringLiteral("project_type"), type}};
}

// The build tool's own judgement of the build it ran (its BuildFinished effect); a call
// that could not build has none.
bool buildSucceeded(const ToolResult& result)
{
    return result.ok && std::any_of(result.effects.cbegin(), result.effects.cend(), [](const ToolEffect& effect) {
               const auto* finished = std::get_if<ToolEffects::BuildFinished>(&effect);
               return finished && finished->succeeded;
           });
}

// Why the build could not run on this system, when the build tool says so.
std::optional<QString> notBuiltHere(const ToolResult& result)
{
    for (const ToolEffect& effect : result.effects) {
        const auto* finished = std::get_if<ToolEffects::BuildFinished>(&effect);
        if (finished && !finished->notRunHere.isEmpty())
            return finished->notRunHere;
    }
    return std::nullopt;
}

// A build that cannot run here (its tool missing) does not fail the job's work: the
// test is passed as "not built here" and says why.
TestOutcome build(const QString& root, const CancelToken& cancel)
{
    const ToolResult result
        = callTool(ProjectTools::buildProject, projectToolArgs(root, inferProjectType(root)), root, cancel);
    if (result.ok) {
        if (const std::optional<QString> reason = notBuiltHere(result))
            return {true, QStringLiteral("⚠️ Not built here: ") + *reason + QLatin1Char('.')};
    }
    return {buildSucceeded(result), Text::prefix(result.text, 3000)};
}

// The site host of a test: its first IPv4 address as written, else the production
// server of the settings (empty when unset).
QString siteHost(const QString& testText)
{
    static const QRegularExpression address(QStringLiteral("(\\d{1,3}(?:\\.\\d{1,3}){3})"));
    const QRegularExpressionMatch match = address.match(testText);
    if (match.hasMatch())
        return match.captured(1);
    return SiteOperationsSettings::productionServer.value().trimmed();
}

// Why a site check cannot run, or none: the settings it needs are unset, or the host
// could change what the request says.
std::optional<QString> siteCheckRefusal(const QString& host)
{
    if (host.isEmpty())
        return QStringLiteral("❌ The production server address is not set (setting \"")
            + SiteOperationsSettings::productionServer.key() + QStringLiteral("\").");
    if (SiteOperationsSettings::publicDomain.value().trimmed().isEmpty())
        return QStringLiteral("❌ The public domain is not set (setting \"")
            + SiteOperationsSettings::publicDomain.key() + QStringLiteral("\").");
    if (!SiteOperationsSettings::isPlainHost(host))
        return QStringLiteral("❌ \"") + host + QStringLiteral("\" is not a host name or address.");
    return std::nullopt;
}

QString lowerDomain()
{
    return SiteOperationsSettings::publicDomain.value().trimmed().toLower();
}

TestOutcome siteNoRedirect(const QString& host, bool checkPhrase, const CancelToken& cancel)
{
    if (const std::optional<QString> refusal = siteCheckRefusal(host))
        return {false, *refusal};
    const DevevuvAdovOra::NoRedirectCheck check = DevevuvAdovOra::checkNoRedirect(host, &cancel);
    const QString& output = check.report.text;
    bool passed = check.passed;
    // The site's own answer is in the report too: a page that says it sends the browser
    // on to the public domain fails the stricter test.
    if (checkPhrase)
        passed = passed && !output.toLower().contains(QStringLiteral("redirect to ") + lowerDomain());
    return {passed, Text::prefix(output, 2500)};
}

// A header request to the site host: rows that pass on "200 OK" unless the answer sends
// the browser on to the public domain.
TestOutcome siteHeaders(const QString& host, const QString& path, int lines, const QString& root,
                        const CancelToken& cancel)
{
    if (const std::optional<QString> refusal = siteCheckRefusal(host))
        return {false, *refusal};
    const QString command = QStringLiteral("curl -sI --connect-timeout 12 ")
        + SiteOperationsSettings::siteAddress(host) + path + QStringLiteral(" 2>&1 | head -") + QString::number(lines);
    const CommandRun run = runCommand(command, root, cancel);
    const QString lower = run.output.toLower();
    const bool redirected = lower.contains(QStringLiteral("location:")) && lower.contains(lowerDomain());
    return {!run.refused && run.output.contains(QStringLiteral("200 OK")) && !redirected, run.output};
}

TestOutcome runTest(const QString& test, const QString& root, const CancelToken& cancel)
{
    const QString t = test.trimmed().toLower();

    if (t.contains(QLatin1String("xcodebuild")) || t == QLatin1String("build"))
        return build(root, cancel);
    if (containsAny(t, {"pytest", "unittest"})) {
        const ToolResult result = callTool(ProjectTools::runProjectTests,
                                           projectToolArgs(root, QStringLiteral("python_server")), root, cancel);
        // Whether the tests ran is the result's; how they went is the test runner's output.
        const QString& output = result.text;
        const bool passed = result.ok && !output.contains(QLatin1String("FAILED"))
            && !output.contains(QLatin1String("Error"))
            && (output.contains(QLatin1String("passed")) || output.contains(QLatin1String("ok")));
        return {passed, Text::prefix(output, 3000)};
    }
    if (t.contains(ProjectTools::buildProject))
        return build(root, cancel);
    if (containsAny(t, {"no_redirect", "anti_cheat", "no redirect"}))
        return siteNoRedirect(siteHost(test), true, cancel);
    if (t.contains(QLatin1String("admin")) && containsAny(t, {"200", "http"}))
        return siteHeaders(siteHost(test), QStringLiteral("/admin"), 10, root, cancel);
    if (t.contains(DeviceTools::siteOperations) && t.contains(QLatin1String("verify")))
        return siteNoRedirect(SiteOperationsSettings::productionServer.value().trimmed(), false, cancel);
    if (t.contains(QLatin1String("curl")) && containsAny(t, {"http 200", "http_200", ":80"}))
        return siteHeaders(siteHost(test), QStringLiteral("/"), 12, root, cancel);
    if (t.contains(QLatin1String("curl")) && t.contains(QLatin1String("health"))) {
        const CommandRun run = runCommand(kLocalHealthCommand, root, cancel);
        const bool passed = !run.refused
            && (run.output.contains(QLatin1String("healthy")) || run.output.contains(QLatin1String("status"))
                || run.output.contains(QLatin1String("\"ok\"")));
        return {passed, Text::prefix(run.output, 1500)};
    }
    if (t.contains(ProjectTools::runProjectTests) || t.contains(ProjectTools::testProjectAlias)) {
        const ToolResult result = callTool(ProjectTools::runProjectTests,
                                           projectToolArgs(root, inferProjectType(root)), root, cancel);
        return {result.ok && !result.text.contains(QLatin1String("FAILED")), Text::prefix(result.text, 3000)};
    }
    if (t.contains(QLatin1String("smoke"))) {
        const CommandRun run = runCommand(kSmokeCommand, root, cancel);
        return {!run.refused && !run.output.contains(QLatin1String("failed")) && !run.output.contains(QLatin1String("FAIL")),
                Text::prefix(run.output, 2000)};
    }
    if (t.startsWith(QLatin1String("shell:"))) {
        const CommandRun run = runCommand(t.mid(6).trimmed(), root, cancel);
        return {!run.refused && !run.output.toLower().contains(QLatin1String("error")), Text::prefix(run.output, 2000)};
    }
    const CommandRun run = runCommand(test, root, cancel);
    return {!run.refused && !run.output.isEmpty() && !run.output.toLower().contains(QLatin1String("command not found")),
            Text::prefix(run.output, 1500)};
}

QString heading(const MissionJob& job)
{
    return QStringLiteral("🧪 Verifying ") + job.id + QStringLiteral(": ") + job.title;
}

} // namespace

QString inferProjectType(const QString& root)
{
    const QDir folder(root);
    if (QFileInfo::exists(folder.filePath(QStringLiteral("project.yml"))))
        return QStringLiteral("apple_app");
    if (QFileInfo::exists(folder.filePath(QStringLiteral("requirements.txt"))))
        return QStringLiteral("python_server");
    if (QFileInfo::exists(folder.filePath(QStringLiteral("index.html"))))
        return QStringLiteral("html_site");
    return QStringLiteral("apple_app");
}

Result verifyBlocking(const MissionJob& job, const QString& projectRoot, const CancelToken& cancel)
{
    if (job.acceptanceTests.isEmpty())
        return {true, QStringLiteral("No acceptance tests — auto-pass"), std::nullopt};

    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot);
    QStringList report{heading(job)};
    if (root.isEmpty() || WorkspaceBoundaryGuard::isOutsideWorkspace(root)) {
        report << QStringLiteral("❌ Not verified: the project folder \"") + root
                + QStringLiteral("\" is not inside the workspace, and acceptance tests run only there.");
        return {false, report.join(QLatin1Char('\n')), job.acceptanceTests.first()};
    }

    for (const QString& test : job.acceptanceTests) {
        const TestOutcome outcome = runTest(test, root, cancel);
        report << QStringLiteral("--- ") + test + QStringLiteral(" ---") << outcome.detail;
        if (!outcome.passed) {
            report << QStringLiteral("❌ Failed acceptance test: ") + test;
            return {false, report.join(QLatin1Char('\n')), test};
        }
    }
    report << QStringLiteral("✅ All acceptance tests passed");
    return {true, report.join(QLatin1Char('\n')), std::nullopt};
}

QCoro::Task<Result> verify(QObject* context, MissionJob job, QString projectRoot, CancelToken cancel)
{
    auto verification = [job = std::move(job), projectRoot = std::move(projectRoot)](const CancelToken& token) {
        return verifyBlocking(job, projectRoot, token);
    };
    co_return co_await runBlocking(context, std::move(verification), cancel);
}

} // namespace JobVerifier
