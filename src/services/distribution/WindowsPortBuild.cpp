/*
 * Runs the port's own shell scripts and turns the way they ended into an answer and live entries.
 * build and buildSetup differ only in the ScriptRun they fill in, and runScript does the work for
 * both. It gets the port, posts the start, runs the command in the port folder, judges the end
 * with succeeded and, on failure, takes its advice from actionableError.
 */
#include "services/distribution/WindowsPortBuild.h"

#include "platform/Text.h"
#include "services/distribution/DistributionLiveFeed.h"
#include "services/distribution/WindowsPortContext.h"
#include "services/distribution/WindowsPortScriptTemplates.h"
#include "services/foundation/PlatformWords.h"
#include "services/tools/ShellRunner.h"

#include <functional>

namespace WindowsPortBuild {

namespace {

const QString kBuildTitle = QStringLiteral("Windows Build");
const QString kSetupTitle = QStringLiteral("Windows Setup");

QString installerAdvice()
{
    return PlatformWords::forHost(QStringLiteral(
        "Installer compiler missing. Use Inno Setup (iscc) on Windows or install NSIS with `brew install makensis`."));
}

// One script of the port, run in its folder, with what the live feed and the answer say.
struct ScriptRun {
    QString title;
    QString startDetail;
    QString command;
    QString successDetail;
    QString successHead;
    // Counted in characters from the end of the output, so a long log keeps its last lines rather
    // than its first.
    qsizetype successTail;
    QString failureDetail;
    QString failureHead;
    qsizetype failureTail;
    // A function rather than a text, because the paths it reports are known only once the port has
    // been looked up.
    std::function<QString(const WindowsContext&)> successBody;
};

ToolResult runScript(const QString& projectPath, const ScriptRun& run, const CancelToken* cancel)
{
    // May write a whole port to disk before anything runs. When it fails, its text is the answer
    // as it stands and no start entry is posted.
    const WindowsPortContext::Lookup port = WindowsPortContext::lookupOrGenerate(projectPath, run.title, cancel);
    if (!port.context)
        return ToolResult::failure(port.failure);
    const WindowsContext& context = *port.context;
    DistributionLiveFeed::post(run.title, run.startDetail, context.windowsRoot, DistributionLiveFeed::Outcome::status);
    const ToolExecutor::TerminalRun ran = ToolExecutor::runTerminalWithStatus(run.command, context.windowsRoot, cancel);
    const QString& output = ran.result.text;
    if (succeeded(ran)) {
        DistributionLiveFeed::post(run.title, run.successDetail, run.successBody(context),
                                   DistributionLiveFeed::Outcome::succeeded);
        return ToolResult::success(run.successHead + QStringLiteral("\n\n") + Text::suffix(output, run.successTail));
    }
    // The advice is picked from the whole output, not from the tail shown to the user, since the
    // telling words may stand far above the end.
    const QString advice = actionableError(output);
    DistributionLiveFeed::post(run.title, run.failureDetail, advice, DistributionLiveFeed::Outcome::failed);
    return ToolResult::failure(run.failureHead + QStringLiteral("\n\n") + advice + QStringLiteral("\n\n")
                               + Text::suffix(output, run.failureTail));
}

} // namespace

bool succeeded(const ToolExecutor::TerminalRun& run)
{
    // "Error: no SDK" fails a run even at exit status zero, while a summary such as "0 Error(s)"
    // doesn't, as no colon follows the word directly.
    return run.result.ok && run.exitedZero && !run.result.text.toLower().contains(QLatin1String("error:"));
}

QString actionableError(const QString& output)
{
    // Lower-cased once, so the words looked up below must themselves be in lower case to match.
    const QString lower = output.toLower();
    const auto holds = [&lower](const char* words) { return lower.contains(QLatin1String(words)); };
    // The order of the tests decides when several match: an output that names both a missing SDK
    // and the MAUI workload gets the SDK advice, because the workload can't be installed without
    // the SDK.
    if (holds("dotnet sdk not found") || holds("dotnet: command not found"))
        return QStringLiteral("Install .NET SDK 8+: ") + QLatin1String(WindowsPortScriptTemplates::kDotnetDownloadPage)
            + QStringLiteral(" then rerun.");
    // Both words are required, though they may stand apart in the output.
    if (holds("workload") && holds("maui"))
        return QStringLiteral("Install MAUI workload: `dotnet workload install maui` then rerun build.");
    if (holds("iscc") || holds("makensis") || holds("no installer compiler found"))
        return installerAdvice();
    if (holds("stage/publish missing"))
        return QStringLiteral("Windows publish payload missing. Run build on a Windows host/runner to produce `stage/publish`.");
    return QStringLiteral("Check build output for first compiler error, then rerun from Duzive Build/Setup.");
}

ToolResult build(const QString& projectPath, const CancelToken* cancel)
{
    // The values follow the field order of ScriptRun. The "2>&1" merges the error stream into the
    // output, so that the search for "error:" and the advice see both.
    return runScript(projectPath,
                     {kBuildTitle, QStringLiteral("Building Windows project..."), QStringLiteral("bash ./build_windows.sh 2>&1"),
                      QStringLiteral("✅ Build succeeded"), QStringLiteral("✅ Windows build succeeded"), 2000,
                      QStringLiteral("❌ Build failed"), QStringLiteral("❌ Windows build failed"), 2400,
                      [](const WindowsContext& context) { return context.csprojPath; }},
                     cancel);
}

ToolResult buildSetup(const QString& projectPath, bool localBuild, const CancelToken* cancel)
{
    // The script is always given one of the two switches, so the choice never rests on its own
    // default.
    const QString mode = localBuild ? QStringLiteral("--build-local") : QStringLiteral("--skip-local-build");
    return runScript(projectPath,
                     {kSetupTitle, QStringLiteral("Building installer..."), QStringLiteral("bash ./build_setup.sh ") + mode + QStringLiteral(" 2>&1"),
                      QStringLiteral("✅ Installer ready"), QStringLiteral("✅ Windows installer build succeeded"), 2200,
                      QStringLiteral("❌ Installer build failed"), QStringLiteral("❌ Windows setup build failed"), 2600,
                      [](const WindowsContext& context) { return context.windowsRoot + QStringLiteral("/dist"); }},
                     cancel);
}

} // namespace WindowsPortBuild
