#pragma once

#include "models/TerminalStreamEvent.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <optional>

#include "services/tools/ToolCallParsing.h"

class CancelToken;
class QProcessEnvironment;

// The agent's tool layer: the one shell runner through which the application runs
// command lines, the dispatcher that runs one tool call by name, and the launch and
// SSH services behind the tools. Every function here blocks its calling thread and is
// meant for worker threads; none throws, every outcome is a text.
namespace ToolExecutor {

// A tool call's arguments as the model produced them (texts, integers, doubles,
// booleans, lists, maps); a parsed call's JSON object converts with toVariantMap().
using ToolArgs = QVariantMap;

inline constexpr std::chrono::milliseconds kCommandTimeLimit{600'000};

// ---- shell runner -----------------------------------------------------------------

// Runs one command line through the user's login shell with standard error merged
// into standard output. The result is the output, "\n[exit N]" for a non-zero status,
// "(no output)" for nothing at all, capped at 150,000 characters; or "Error: ..." when
// the runner itself fails or `timeLimit` passes. A cancel kills the command's process
// group at once. `cwd` is normalised first; commands containing "xcodebuild" pass
// through the Xcode command repair.
QString runTerminal(const QString& command, const std::optional<QString>& cwd = std::nullopt,
                    const CancelToken* cancel = nullptr,
                    std::chrono::milliseconds timeLimit = kCommandTimeLimit);

// Runs one executable with an argument list (no shell) and no time limit; the result
// as runTerminal's. Sends no begin event. `environment`, when given, replaces the
// child's environment.
QString shell(const QString& executable, const QStringList& args,
              const std::optional<QString>& cwd, const CancelToken* cancel = nullptr,
              const QProcessEnvironment* environment = nullptr);

// shell() on a thread of its own, waited for at most `timeLimit`. On time-out the
// answer is "Error: command timed out after 600s" (the limit in seconds) and the child
// runs on; its later output still reaches the stream handler.
QString shellDetached(const QString& executable, const QStringList& args,
                      const std::optional<QString>& cwd, const CancelToken* cancel = nullptr,
                      std::chrono::milliseconds timeLimit = kCommandTimeLimit,
                      const QProcessEnvironment* environment = nullptr);

// The login shell used for command lines: zsh when present, else bash.
QString loginShell();

// The shared cap of growing texts: more than 150,000 characters keeps the first and
// last 75,000 with "\n…[truncated]…\n" between them.
QString capOutput(const QString& text);

// ---- output stream --------------------------------------------------------------

using TerminalStreamHandler = std::function<void(const TerminalStreamEvent&)>;

// The one process-wide handler; called from any thread. Absent: no events at all.
void setTerminalStreamHandler(TerminalStreamHandler handler);
TerminalStreamHandler terminalStreamHandler();
// Sends `event` to the handler installed at this moment, if any.
void emitTerminalEvent(const TerminalStreamEvent& event);
// The tools whose runs the engine streams, in their fixed order.
const QStringList& terminalStreamingTools();

// ---- Xcode project names --------------------------------------------------------

// The scheme a command names after "-scheme", or none.
std::optional<QString> xcodebuildScheme(const QString& command);
// The scheme of the project in a folder; may be empty.
QString macAppScheme(const QString& dir);
// The product name of the project in a folder, else the scheme.
QString macAppProductName(const QString& dir, const QString& scheme);
// The install's projects folder ("~/DUZIVE/Projects" when no layout is stored).
QString defaultProjectsRoot();
QString defaultGamesRoot();
std::optional<QString> inferredBuildProjectName(const std::optional<QString>& projectRoot,
                                                const QString& path);

// ---- dispatcher -----------------------------------------------------------------

// Runs one tool call by its exact name; never throws. Unknown names answer
// "Error: unknown tool " + the name as passed.
QString run(const QString& name, const ToolArgs& args, const std::optional<QString>& projectRoot,
            const CancelToken* cancel = nullptr);

// True when `name` is one of the accepted tool names.
bool isKnownTool(const QString& name);

// The browser switch: the user default "ws.browserAutoRun" (absent or not a boolean: on).
bool browserAutoRunEnabled();

// ---- Mac app launch -------------------------------------------------------------

// Starts the application a project builds: "✅ Launched <bundle>\n..." or "Error: ...".
QString launchMacApp(const QString& projectPath, const CancelToken* cancel = nullptr);

// ---- SSH --------------------------------------------------------------------------

// Completes user, key file and password from the host profiles and the project's
// credentials, then runs the command with sshRunResolved.
QString sshRun(const QString& host, const QString& user, const QString& command,
               const QString& identityFile, const std::optional<QString>& projectRoot,
               const CancelToken* cancel = nullptr);

// Runs one remote command with everything given; the result in the shell runner's form.
QString sshRunResolved(const QString& host, const QString& user, const QString& command,
                       const QString& identityFile, const QString& password,
                       const CancelToken* cancel = nullptr);

// The password of a stored project credential for (host, user), or none. The project
// vault installs its lookup here; without one no credential matches.
using SshCredentialLookup = std::function<std::optional<QString>(
    const QString& host, const QString& user, const QString& projectRoot)>;
void setSshCredentialLookup(SshCredentialLookup lookup);

} // namespace ToolExecutor
