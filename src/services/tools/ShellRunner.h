#pragma once

#include "platform/ProcessRunner.h"
#include "services/tools/ToolResult.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class CancelToken;
class QProcessEnvironment;

// The shell runner: the one place where the agent and most services run a command line.
// Every function blocks its calling thread (worker threads only) and answers a text: the
// merged output, "\n[exit N]" for a non-zero status, "(no output)" for nothing at all,
// capped at 150,000 characters; or "Error: ..." when the runner itself fails. Output
// streams to the current tool call's sink (see TerminalStream.h) as it arrives. A cancel
// stops the command's whole process group. When no cancel is passed, the current tool
// call's token is used.
namespace ToolExecutor {

inline constexpr std::chrono::milliseconds kCommandTimeLimit{600'000};

// Whom a run acts for. Every command of an agent's tool call, and every other command
// started in, or naming, a folder the agent can write, runs in the operating-system
// sandbox (AgentSandbox.h): that is the default of every function here. A caller that
// must act with the user's full rights (pushing with the user's credentials) says so in
// its own code through the `...AsUser` functions.
enum class RunAs { sandboxWhereAgentWrites, user };

// Runs one command line through the user's login shell. `cwd` is normalised first;
// commands containing "xcodebuild" pass through the installed Xcode repair. At
// `timeLimit` the command's process group is stopped and the answer is
// "Error: command timed out after 600s" (the limit in seconds).
QString runTerminal(const QString& command, const std::optional<QString>& cwd = std::nullopt,
                    const CancelToken* cancel = nullptr,
                    std::chrono::milliseconds timeLimit = kCommandTimeLimit);

// runTerminal with its verdict: a failure when the runner itself failed (the command did
// not start, was cancelled or timed out, the sandbox could not be set up) or the Xcode
// repair refused the command; a command that ran is a success whatever its status, which
// its output shows.
ToolResult runTerminalResult(const QString& command, const std::optional<QString>& cwd = std::nullopt,
                             const CancelToken* cancel = nullptr,
                             std::chrono::milliseconds timeLimit = kCommandTimeLimit);

// A command whose own output begins with "Error" failed, as a tool's failure reads: the
// agent's terminal tools judge a run that way, besides the runner's own failures.
void markCommandErrorOutput(ToolResult& result);

// runTerminalResult with whether the command itself exited with status zero, for a
// command whose status is its verdict (a build): a failed build is still a call that ran.
struct TerminalRun {
    ToolResult result;
    bool exitedZero = false;
};
TerminalRun runTerminalWithStatus(const QString& command, const std::optional<QString>& cwd = std::nullopt,
                                  const CancelToken* cancel = nullptr,
                                  std::chrono::milliseconds timeLimit = kCommandTimeLimit);

// runTerminal with the user's full rights, never sandboxed. Only for a command the user
// asked for in DUZIVE's own window that needs what the sandbox hides (credentials), and
// written so that nothing the agent could have left in the folder runs.
QString runTerminalAsUser(const QString& command, const std::optional<QString>& cwd = std::nullopt,
                          const CancelToken* cancel = nullptr);

// For a caller that starts a long-lived child through ProcessRunner itself (a run it
// stops on its own): puts `options` in the sandbox exactly where this runner would (in,
// or naming, a folder the agent can write), with the environment and temporary folder of
// a sandboxed run. The returned handle keeps that folder; hold it until the run ended.
// Let go of then, it keeps the folder on while anything the run left in its sandbox
// still runs: `options.onStarted` (set before, it still runs) notes the sandbox's leader.
// `error` is set ("Error: ...") when the sandbox cannot be set up: start nothing then.
std::shared_ptr<void> confine(ProcessRunner::Options& options, QString& error);

// ProcessRunner::startDetached() for a long-lived child that runs the project's code (a
// built program, a game in its engine, a preview server), confined by confine()'s rule,
// with the display still reachable; the sandbox's temporary folder is kept while the child,
// or anything it left in its sandbox, runs. A sandbox that cannot be set up starts nothing
// and says why.
ProcessRunner::Detached startDetachedWhereAgentWrites(ProcessRunner::Options options);

// runTerminalWithStatus for a command that starts something the user works in until they
// close it (a game window, an emulator): no time limit, and while it runs its process is in
// the application's registry of children under `label`, so quitting the application ends it.
TerminalRun runTerminalUntilClosed(const QString& command, const QString& cwd, const QString& label,
                               const CancelToken* cancel = nullptr);

// Runs one executable with an argument list (no shell) and no time limit. Sends no
// begin event. `environment`, when given, replaces the child's environment.
QString shell(const QString& executable, const QStringList& args,
              const std::optional<QString>& cwd, const CancelToken* cancel = nullptr,
              const QProcessEnvironment* environment = nullptr);

// shell() with a time limit, answered as runTerminal's.
QString shellDetached(const QString& executable, const QStringList& args,
                      const std::optional<QString>& cwd, const CancelToken* cancel = nullptr,
                      std::chrono::milliseconds timeLimit = kCommandTimeLimit,
                      const QProcessEnvironment* environment = nullptr);

// shellDetached with its verdict, judged as runTerminalResult's.
ToolResult shellDetachedResult(const QString& executable, const QStringList& args,
                               const std::optional<QString>& cwd, const CancelToken* cancel = nullptr,
                               std::chrono::milliseconds timeLimit = kCommandTimeLimit,
                               const QProcessEnvironment* environment = nullptr);

// The shared cap of growing texts: more than 150,000 characters keeps the first and
// last 75,000 with "\n…[truncated]…\n" between them.
QString capOutput(const QString& text);

// ---- the Xcode repair hook ----------------------------------------------------------

// What the repair decides before an xcodebuild command runs.
struct XcodePreRun {
    // When set, the whole answer: nothing else runs.
    std::optional<ToolResult> finalResult;
    QString command;
    std::optional<QString> cwd;
    QString note; // appended to the run's result
};

// The repair lives with the Xcode tools, which register it in the ServiceRegistry; the
// runner calls it only for commands containing "xcodebuild". Without one such commands
// run as given.
class XcodeRunRepair {
public:
    virtual ~XcodeRunRepair() = default;
    // `cwd` is already normalised.
    virtual XcodePreRun beforeRun(const QString& command, const std::optional<QString>& cwd,
                                  const CancelToken* cancel) = 0;
    // May replace the result of the run.
    virtual QString afterRun(const QString& result, const std::optional<QString>& cwd, const CancelToken* cancel) = 0;
};

} // namespace ToolExecutor
