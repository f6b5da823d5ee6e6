/*
 * Configures and then builds a sandbox folder with cmake and reports the outcome as one chat text.
 * Each step goes through runCmake(), which returns the command's output as text, and
 * RunnerOutput::succeeded() reads success from that text. The build step runs only after a
 * successful configure.
 */
#include "services/selfbuild/SandboxBuild.h"

#include "platform/PathText.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "services/tools/RunnerOutput.h"
#include "services/foundation/SandboxManager.h"
#include "services/tools/ShellRunner.h"
#include "services/tools/TerminalStream.h"

#include <QFileInfo>
#include <QThread>

namespace SandboxManager {

namespace {

constexpr qsizetype kConfigureShown = 800;
constexpr qsizetype kBuildShown = 1200;
constexpr int kBuildTailLines = 20;
// A whole build of the program from an empty build folder takes a while.
constexpr std::chrono::milliseconds kBuildTimeLimit{3'600'000};

// One cmake step, announced in the terminal as its command line.
QString runCmake(const QStringList& args, const QString& folder, std::chrono::milliseconds timeLimit)
{
    // The quoted line is for display only. The command itself gets the arguments as a list, so
    // quoting here does not affect what cmake receives.
    QString shown = QStringLiteral("cmake");
    for (const QString& arg : args)
        shown += QLatin1Char(' ') + Shell::quote(arg);
    ToolExecutor::emitTerminalEvent(TerminalStreamEvent::beginCommand(shown, folder));
    return ToolExecutor::shellDetached(QStringLiteral("cmake"), args, folder, nullptr, timeLimit);
}

} // namespace

ToolResult buildInSandbox(const std::optional<QString>& sandbox)
{
    // Only an absent argument selects the active sandbox. An empty path that was passed in is not
    // replaced and ends in the failure below.
    const std::optional<QString> folder = sandbox ? sandbox : activeSandboxPath();
    if (!folder || folder->isEmpty() || !QFileInfo::exists(*folder))
        return ToolResult::failure(QStringLiteral("❌ No active sandbox. Say **build duzive** or **improve duzive** first."));

    // A build folder inside the sandbox: the master is never touched, nor is its own build.
    const QString build = PathText::join(*folder, QStringLiteral("build-sandbox"));
    const QString configure = runCmake(
        {QStringLiteral("-S"), *folder, QStringLiteral("-B"), build, QStringLiteral("-DCMAKE_BUILD_TYPE=Release")}, *folder,
        ToolExecutor::kCommandTimeLimit);
    // This placeholder lands in the failure text under "cmake build (tail)", so a reader can tell
    // a skipped build from a silent one.
    QString compiled = QStringLiteral("(not run: the configure step failed)");
    bool built = false;
    if (RunnerOutput::succeeded(configure)) {
        // Keeps the job count at 1 or more, whatever the thread query returns.
        const int jobs = qMax(1, QThread::idealThreadCount());
        compiled = runCmake({QStringLiteral("--build"), build, QStringLiteral("-j"), QString::number(jobs)}, *folder,
                            kBuildTimeLimit);
        built = RunnerOutput::succeeded(compiled);
    }
    if (built)
        return ToolResult::success(
            QStringLiteral("✅ **Build Successful in Sandbox**\n\n`") + *folder
            + QStringLiteral("`\n\nMaster was not modified. Say **Apply changes to master** when you want to promote "
                             "these changes."));
    // The two outputs are shortened differently: configure shows its first 800 characters, while
    // the build is reduced to its last 20 lines and then to the first 1200 characters of those.
    return ToolResult::failure(QStringLiteral("❌ Sandbox build failed\n\ncmake configure:\n")
                               + Text::prefix(configure, kConfigureShown) + QStringLiteral("\n\ncmake build (tail):\n")
                               + Text::prefix(RunnerOutput::lastLines(compiled, kBuildTailLines), kBuildShown));
}

} // namespace SandboxManager
