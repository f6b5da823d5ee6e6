#include "services/tools/ShellRunner.h"

#include "platform/CancelToken.h"
#include "platform/Shell.h"
#include "platform/ChildProcessRegistry.h"
#include "platform/CommandTempFolder.h"
#include "platform/ProcessRunner.h"
#include "platform/SandboxLifetime.h"
#include "platform/Text.h"
#include "platform/ServiceRegistry.h"
#include "services/foundation/AgentSandbox.h"
#include "services/foundation/SafetyGate.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/LoginShell.h"
#include "services/tools/TerminalStream.h"
#include "services/tools/ToolContext.h"

#include <QDir>
#include <QList>

#include <memory>
#include <mutex>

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

// A sandboxed command that left something running (a dev server it checks next): the
// agent reads that it still runs and until when, and the run's feed, where the user
// watches the work, lists it.
QString noteLeftRunning(const QString& command)
{
    if (const ToolContext* context = ToolContext::current(); context && context->feed)
        context->feed(LiveActivityFeedKind::status, QStringLiteral("Left running in the background"), command);
    return QStringLiteral("\n[background] What this command started still runs in its own sandbox: a later "
                          "command can reach it (a server's port) but not see or stop it. It ends when you press "
                          "Stop or DUZIVE quits.");
}

// A sandboxed run's temporary folder, for as long as its sandbox runs anything: the run
// notes the leader of each sandbox it starts there, and when the run lets go, the folder
// is held on until those sandboxes have ended (a job the command left running in the
// background still works in it), and only then removed.
class FolderLease {
public:
    explicit FolderLease(std::shared_ptr<CommandTempFolder> folder) : m_folder(std::move(folder)) {}
    ~FolderLease() { SandboxLifetime::holdUntilEnded(m_leaders, std::move(m_folder)); }
    FolderLease(const FolderLease&) = delete;
    FolderLease& operator=(const FolderLease&) = delete;

    const QString& path() const { return m_folder->path(); }

    // Any thread (a run's start callback).
    void ranSandbox(qint64 leader)
    {
        const std::lock_guard guard(m_lock);
        m_leaders << leader;
    }

private:
    std::shared_ptr<CommandTempFolder> m_folder;
    std::mutex m_lock;
    QList<qint64> m_leaders;
};

// One run of the child, as the runner answers it: a failure only when the runner itself
// failed (no start, cancelled, timed out); a command's own non-zero status is its output.
TerminalRun runOnce(const QString& executable, const QStringList& args, const std::optional<QString>& folder,
                const CancelToken* cancel, std::chrono::milliseconds timeLimit,
                const std::optional<QProcessEnvironment>& environment, const std::optional<Sandbox::Policy>& sandbox,
                const QString& trackedLabel, FolderLease* temporary, bool& refused)
{
    // Whether this run streams is decided once; each event goes to whatever sink is
    // there at its moment.
    const bool streaming = hasTerminalSink();

    ProcessRunner::Options options;
    options.executable = executable;
    options.arguments = args;
    options.workingDirectory = folder;
    options.environment = environment;
    options.sandbox = sandbox;
    options.timeLimit = timeLimit;
    options.cancel = cancel;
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
    options.onStarted = [&](qint64 pid) {
        // The sandbox, and with it the folder, may outlive this run.
        if (sandbox && temporary)
            temporary->ranSandbox(pid);
        if (registry) {
            trackedPid = pid;
            registry->track(pid, trackedLabel);
        }
    };
    const ProcessRunner::Result run = ProcessRunner::run(options);
    if (registry && trackedPid > 0)
        registry->untrack(trackedPid);
    if (run.ending == ProcessRunner::Ending::FailedToStart) {
        if (streaming)
            emitTerminalEvent(TerminalStreamEvent::end(std::nullopt));
        return {ToolResult::failure(QStringLiteral("Error: ") + run.error)};
    }
    const std::optional<int> status = run.exitCode >= 0 ? std::optional(run.exitCode) : std::nullopt;
    QString text = run.output;
    if (status && *status != 0)
        text += QStringLiteral("\n[exit %1]").arg(*status);
    if (run.leftRunning)
        text += noteLeftRunning(args.isEmpty() ? executable : args.constLast());
    if (streaming)
        emitTerminalEvent(TerminalStreamEvent::end(status));
    if (run.ending == ProcessRunner::Ending::Cancelled)
        return {ToolResult::failure(QStringLiteral("Error: command cancelled"))};
    if (run.ending == ProcessRunner::Ending::TimedOut)
        return {ToolResult::failure(QStringLiteral("Error: command timed out after %1s").arg(timeLimitText(timeLimit)))};
    refused = sandbox && status && *status != 0 && AgentSandbox::looksRefused(run.output);
    const bool exitedZero = status == 0;
    if (text.isEmpty())
        return {ToolResult::success(QStringLiteral("(no output)")), exitedZero};
    return {ToolResult::success(capOutput(text)), exitedZero};
}

// Only the user, never the model or another device, lets one refused command run again
// outside the sandbox; the question shows the whole command.
bool userAllowsUnsandboxedRun(const QString& commandText, const ToolContext& context, const CancelToken* cancel)
{
    if (context.origin == RequestOrigin::remoteTask)
        return false;
    const QString detail = QStringLiteral("The sandbox refused this command. Run it once more outside the sandbox, "
                                          "with your full rights?\n\n")
        + commandText;
    return SafetyGate::confirmHighRisk(QStringLiteral("Run high-risk command?"), detail, cancel);
}

// A machine without any sandbox runs agent commands with the gates alone; the run is
// told once, in its feed, so that the window says so.
void noteMissingSandboxOnce(const ToolContext& context)
{
    static std::once_flag noted;
    std::call_once(noted, [&context] {
        if (context.feed)
            context.feed(LiveActivityFeedKind::status, QStringLiteral("No sandbox on this machine"),
                         QStringLiteral("Neither Landlock nor bubblewrap is available: commands run with your full "
                                        "rights, guarded by the safety questions only."));
    });
}

// The folder a run must be sandboxed for, or none when it runs as the user. A command of
// the agent's tool call runs in the sandbox wherever it runs; any other run does when it
// starts in, or names, a folder the agent can write: whatever the agent left there (a
// repository's fsmonitor, a build script) must not run with the user's rights because
// DUZIVE itself started the program. Only a caller that passes `RunAs::user` in its own
// code runs as the user.
struct Confinement {
    bool sandboxed = false;
    std::optional<QString> workspace;
};

Confinement confinementOf(RunAs runAs, const std::optional<QString>& folder, const QStringList& args)
{
    if (runAs == RunAs::user)
        return {};
    const ToolContext* context = ToolContext::current();
    if (context && context->sandboxed)
        return {true, context->workspace};
    if (folder && !folder->isEmpty()) {
        if (std::optional<QString> project = AgentSandbox::agentFolderHolding(*folder))
            return {true, project};
    }
    for (const QString& arg : args) {
        // A path argument, alone or as an option's value ("--git-dir=/p/.git").
        const qsizetype equals = arg.indexOf(QLatin1String("=/"));
        const QString path = arg.startsWith(QLatin1Char('/')) ? arg : equals > 0 ? arg.mid(equals + 1) : QString();
        if (path.isEmpty())
            continue;
        if (std::optional<QString> project = AgentSandbox::agentFolderHolding(path))
            return {true, project};
    }
    return {};
}

// The sandbox of one run, when it has one: its temporary folder (kept while this and its
// sandboxes last), its policy (none: no sandbox on this machine) and the environment made
// for it.
struct SandboxSetup {
    std::shared_ptr<FolderLease> temporary; // null: the run is not sandboxed
    std::optional<Sandbox::Policy> policy;
    QString error; // "Error: ..." when the sandbox cannot be set up
};

SandboxSetup setUpSandbox(RunAs runAs, const std::optional<QString>& folder, const QStringList& args,
                          std::optional<QProcessEnvironment>& environment)
{
    SandboxSetup setup;
    const Confinement confinement = confinementOf(runAs, folder, args);
    if (!confinement.sandboxed)
        return setup;
    QString why;
    std::shared_ptr<CommandTempFolder> made = CommandTempFolder::make(QDir::tempPath(), why);
    if (!made) {
        setup.error = QStringLiteral("Error: the sandbox could not be set up: no temporary folder: ") + why;
        return setup;
    }
    setup.temporary = std::make_shared<FolderLease>(std::move(made));
    const AgentSandbox::Prepared prepared = AgentSandbox::prepare(confinement.workspace, folder, setup.temporary->path());
    if (!prepared.error.isEmpty()) {
        setup.error = QStringLiteral("Error: ") + prepared.error;
        return setup;
    }
    setup.policy = prepared.policy;
    environment = AgentSandbox::commandEnvironment(environment ? *environment : QProcessEnvironment::systemEnvironment(),
                                                   AgentSandbox::passedEnvironment.value());
    for (const char* name : {"TMPDIR", "TMP", "TEMP"})
        environment->insert(QString::fromLatin1(name), setup.temporary->path());
    return setup;
}

TerminalRun runProcess(const QString& executable, const QStringList& args, const std::optional<QString>& cwd,
                   const CancelToken* cancel, std::chrono::milliseconds timeLimit,
                   const QProcessEnvironment* environment, const QString& commandText, RunAs runAs,
                   const QString& trackedLabel = {})
{
    cancel = effectiveCancel(cancel);
    std::optional<QString> folder;
    if (cwd)
        folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(*cwd);
    std::optional<QProcessEnvironment> childEnvironment;
    if (environment)
        childEnvironment = *environment;

    const ToolContext* context = ToolContext::current();
    std::optional<Sandbox::Policy> sandbox;
    const SandboxSetup setup = setUpSandbox(runAs, folder, args, childEnvironment);
    if (!setup.error.isEmpty())
        return {ToolResult::failure(setup.error)};
    if (setup.temporary) {
        sandbox = setup.policy;
        if (!sandbox && context)
            noteMissingSandboxOnce(*context);
    }

    bool refused = false;
    TerminalRun result =
        runOnce(executable, args, folder, cancel, timeLimit, childEnvironment, sandbox, trackedLabel,
                setup.temporary.get(), refused);
    // Only the agent's commands are offered to run again outside: DUZIVE's own runs in a
    // project have nobody to ask, and stay refused.
    if (!refused || !context || !context->sandboxed)
        return result;
    result.result.text += AgentSandbox::refusalNote(context->workspace);
    if (!userAllowsUnsandboxedRun(commandText, *context, cancel))
        return result;
    emitTerminalEvent(TerminalStreamEvent::beginCommand(commandText, folder));
    TerminalRun again
        = runOnce(executable, args, folder, cancel, timeLimit, childEnvironment, std::nullopt, trackedLabel,
                  setup.temporary.get(), refused);
    again.result.text += QStringLiteral("\n[sandbox] Ran outside the sandbox with the user's permission.");
    return again;
}

// How a command given as a program and its arguments reads in a question.
QString commandLineText(const QString& executable, const QStringList& args)
{
    QStringList words{Shell::quote(executable)};
    for (const QString& arg : args)
        words << Shell::quote(arg);
    return words.join(QLatin1Char(' '));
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
    return runProcess(executable, args, cwd, cancel, std::chrono::milliseconds(0), environment,
                      commandLineText(executable, args), RunAs::sandboxWhereAgentWrites)
        .result.text;
}

ToolResult shellDetachedResult(const QString& executable, const QStringList& args, const std::optional<QString>& cwd,
                               const CancelToken* cancel, std::chrono::milliseconds timeLimit,
                               const QProcessEnvironment* environment)
{
    return runProcess(executable, args, cwd, cancel, timeLimit, environment, commandLineText(executable, args),
                      RunAs::sandboxWhereAgentWrites)
        .result;
}

QString shellDetached(const QString& executable, const QStringList& args, const std::optional<QString>& cwd,
                      const CancelToken* cancel, std::chrono::milliseconds timeLimit,
                      const QProcessEnvironment* environment)
{
    return shellDetachedResult(executable, args, cwd, cancel, timeLimit, environment).text;
}

namespace {

TerminalRun runCommandLine(const QString& command, const std::optional<QString>& cwd, const CancelToken* cancel,
                       std::chrono::milliseconds timeLimit, const QString& trackedLabel,
                       RunAs runAs = RunAs::sandboxWhereAgentWrites)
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
            return {*plan.finalResult, plan.finalResult->ok};
        line = plan.command;
        folder = plan.cwd;
        note = plan.note;
    }

    emitTerminalEvent(TerminalStreamEvent::beginCommand(line, folder));

    const QProcessEnvironment environment = loginShellEnvironment();
    TerminalRun run = runProcess(loginShell(), loginShellArguments(line), folder, cancel, timeLimit, &environment,
                                line, runAs, trackedLabel);

    if (repair)
        run.result.text = repair->afterRun(run.result.text, folder, cancel);
    run.result.text += note;
    return run;
}

} // namespace

ToolResult runTerminalResult(const QString& command, const std::optional<QString>& cwd, const CancelToken* cancel,
                             std::chrono::milliseconds timeLimit)
{
    return runCommandLine(command, cwd, cancel, timeLimit, {}).result;
}

void markCommandErrorOutput(ToolResult& result)
{
    if (result.text.startsWith(QLatin1String("Error")))
        result.ok = false;
}

TerminalRun runTerminalWithStatus(const QString& command, const std::optional<QString>& cwd, const CancelToken* cancel,
                                  std::chrono::milliseconds timeLimit)
{
    return runCommandLine(command, cwd, cancel, timeLimit, {});
}

QString runTerminal(const QString& command, const std::optional<QString>& cwd, const CancelToken* cancel,
                    std::chrono::milliseconds timeLimit)
{
    return runCommandLine(command, cwd, cancel, timeLimit, {}).result.text;
}

TerminalRun runTerminalUntilClosed(const QString& command, const QString& cwd, const QString& label,
                                   const CancelToken* cancel)
{
    return runCommandLine(command, cwd, cancel, std::chrono::milliseconds(0), label);
}

QString runTerminalAsUser(const QString& command, const std::optional<QString>& cwd, const CancelToken* cancel)
{
    return runCommandLine(command, cwd, cancel, kCommandTimeLimit, {}, RunAs::user).result.text;
}

namespace {

// confine(), with the lease of the folder.
std::shared_ptr<FolderLease> confineRun(ProcessRunner::Options& options, QString& error)
{
    std::optional<QString> folder;
    if (options.workingDirectory)
        folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(*options.workingDirectory);
    SandboxSetup setup = setUpSandbox(RunAs::sandboxWhereAgentWrites, folder,
                                      QStringList{options.executable} + options.arguments, options.environment);
    error = setup.error;
    if (!setup.temporary || !error.isEmpty())
        return nullptr;
    // The caller's run notes its leader in the lease it holds, so that letting go of the
    // lease once the run ended keeps the folder for what the run left running.
    const std::weak_ptr<FolderLease> lease = setup.temporary;
    options.onStarted = [lease, started = std::move(options.onStarted)](qint64 pid) {
        if (const std::shared_ptr<FolderLease> held = lease.lock())
            held->ranSandbox(pid);
        if (started)
            started(pid);
    };
    if (setup.policy)
        options.sandbox = setup.policy;
    return setup.temporary;
}

} // namespace

ProcessRunner::Detached startDetachedWhereAgentWrites(ProcessRunner::Options options)
{
    QString refused;
    const std::shared_ptr<FolderLease> folder = confineRun(options, refused);
    if (!refused.isEmpty())
        return {-1, refused.mid(QStringLiteral("Error: ").size())};
    const ProcessRunner::Detached started = ProcessRunner::startDetached(options);
    // The child, and whatever it leaves running in its sandbox, keeps the folder.
    if (started.pid > 0 && folder)
        folder->ranSandbox(started.pid);
    return started;
}

std::shared_ptr<void> confine(ProcessRunner::Options& options, QString& error)
{
    return confineRun(options, error);
}

} // namespace ToolExecutor
