#include "services/tools/ShellRunner.h"

#include "platform/CancelToken.h"
#include "platform/ChildProcessRegistry.h"
#include "platform/ProcessRunner.h"
#include "platform/Text.h"
#include "platform/ServiceRegistry.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/LoginShell.h"
#include "services/tools/TerminalStream.h"
#include "services/tools/ToolContext.h"

#include <memory>

namespace ToolExecutor {

namespace {

QString timeLimitText(std::chrono::milliseconds limit)
{
    return QString::number(double(limit.count()) / 1000.0, 'g', 12);
}

// The token of a run: the caller's, else the current tool call's.
const CancelToken* effectiveCancel(const CancelToken* cancel)
{
    if (cancel)
        return cancel;
    const ToolContext* context = ToolContext::current();
    return context ? &context->cancel : nullptr;
}

QString runProcess(const QString& executable, const QStringList& args, const std::optional<QString>& cwd,
                   const CancelToken* cancel, std::chrono::milliseconds timeLimit,
                   const QProcessEnvironment* environment, const QString& trackedLabel = {})
{
    // Whether this run streams is decided once; each event goes to whatever sink is
    // there at its moment.
    const bool streaming = hasTerminalSink();

    ProcessRunner::Options options;
    options.executable = executable;
    options.arguments = args;
    if (cwd)
        options.workingDirectory = WorkspaceBoundaryGuard::normalizeWorkspacePath(*cwd);
    if (environment)
        options.environment = *environment;
    options.timeLimit = timeLimit;
    options.cancel = effectiveCancel(cancel);
    if (streaming) {
        options.onOutput = [](ProcessRunner::Stream, const QString& piece) {
            emitTerminalEvent(TerminalStreamEvent::output(piece));
        };
    }

    // Registered while it runs: the registry ends it at quit, and forgets it once it ended,
    // so its id, used again by the system, is never signalled.
    const std::shared_ptr<ChildProcessRegistry> registry =
        trackedLabel.isEmpty() ? nullptr : ServiceRegistry::get<ChildProcessRegistry>();
    qint64 trackedPid = 0;
    if (registry) {
        options.onStarted = [&](qint64 pid) {
            trackedPid = pid;
            registry->track(pid, trackedLabel);
        };
    }
    const ProcessRunner::Result run = ProcessRunner::run(options);
    if (registry && trackedPid > 0)
        registry->untrack(trackedPid);
    if (run.ending == ProcessRunner::Ending::FailedToStart) {
        if (streaming)
            emitTerminalEvent(TerminalStreamEvent::end(std::nullopt));
        return QStringLiteral("Error: ") + run.error;
    }
    const std::optional<int> status = run.exitCode >= 0 ? std::optional(run.exitCode) : std::nullopt;
    QString text = run.output;
    if (status && *status != 0)
        text += QStringLiteral("\n[exit %1]").arg(*status);
    if (streaming)
        emitTerminalEvent(TerminalStreamEvent::end(status));
    if (run.ending == ProcessRunner::Ending::Cancelled)
        return QStringLiteral("Error: command cancelled");
    if (run.ending == ProcessRunner::Ending::TimedOut)
        return QStringLiteral("Error: command timed out after %1s").arg(timeLimitText(timeLimit));
    if (text.isEmpty())
        return QStringLiteral("(no output)");
    return capOutput(text);
}

} // namespace

QString capOutput(const QString& text)
{
    constexpr qsizetype kCap = 150'000;
    constexpr qsizetype kKeep = 75'000;
    // No text of at most kCap UTF-16 units has more than kCap characters.
    if (text.size() <= kCap || Text::length(text) <= kCap)
        return text;
    return Text::prefix(text, kKeep) + QStringLiteral("\n…[truncated]…\n") + Text::suffix(text, kKeep);
}

QString shell(const QString& executable, const QStringList& args, const std::optional<QString>& cwd,
              const CancelToken* cancel, const QProcessEnvironment* environment)
{
    return runProcess(executable, args, cwd, cancel, std::chrono::milliseconds(0), environment);
}

QString shellDetached(const QString& executable, const QStringList& args, const std::optional<QString>& cwd,
                      const CancelToken* cancel, std::chrono::milliseconds timeLimit,
                      const QProcessEnvironment* environment)
{
    return runProcess(executable, args, cwd, cancel, timeLimit, environment);
}

namespace {

QString runCommandLine(const QString& command, const std::optional<QString>& cwd, const CancelToken* cancel,
                       std::chrono::milliseconds timeLimit, const QString& trackedLabel)
{
    cancel = effectiveCancel(cancel);
    std::optional<QString> folder;
    if (cwd)
        folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(*cwd);

    QString line = command;
    QString note;
    const auto repair = command.contains(QLatin1String("xcodebuild")) ? ServiceRegistry::get<XcodeRunRepair>() : nullptr;
    if (repair) {
        XcodePreRun plan = repair->beforeRun(line, folder, cancel);
        if (plan.finalResult)
            return *plan.finalResult;
        line = plan.command;
        folder = plan.cwd;
        note = plan.note;
    }

    emitTerminalEvent(TerminalStreamEvent::beginCommand(line, folder));

    const QProcessEnvironment environment = loginShellEnvironment();
    QString result = runProcess(loginShell(), loginShellArguments(line), folder, cancel, timeLimit, &environment,
                                trackedLabel);

    if (repair)
        result = repair->afterRun(result, folder, cancel);
    return result + note;
}

} // namespace

QString runTerminal(const QString& command, const std::optional<QString>& cwd, const CancelToken* cancel,
                    std::chrono::milliseconds timeLimit)
{
    return runCommandLine(command, cwd, cancel, timeLimit, {});
}

QString runTerminalUntilClosed(const QString& command, const QString& cwd, const QString& label,
                               const CancelToken* cancel)
{
    return runCommandLine(command, cwd, cancel, std::chrono::milliseconds(0), label);
}

} // namespace ToolExecutor
