#pragma once

#include "platform/CancelToken.h"
#include "services/resources/ResourceStabilityMonitor.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolResult.h"

#include <QCoroTask>
#include <QString>
#include <optional>

// Moves heavy tool calls (builds of generated projects, game and ROM builds, shell
// commands that install, compile, download, deploy or clone) to the remote build host
// over SSH, so that this machine stays responsive. Stateless.
namespace RemoteOffloadService {

// Asked by the agent's tool step before it runs a tool here (main thread). A result means
// the tool ran remotely (or its command was refused by the gate) and is its result;
// none means: run it here as usual. Nothing
// is sent unless the chosen host has an SSH profile; every remote command passes the
// command gate first; a host that could not be reached leaves the call to run here.
QCoro::Task<std::optional<ToolResult>> tryOffload(QString name, ToolExecutor::ToolArgs args,
                                                  std::optional<QString> projectRoot, std::optional<QString> prompt,
                                                  CancelToken cancel = CancelToken());

// Records the user's consent to offload, quiets the local models and logs the event.
// Main thread.
void confirmUserOffload();

// ---- the rules, open to tests ----

bool shouldAttemptOffload(const std::optional<QString>& prompt, const ResourceStabilityMonitor::Snapshot& latest);
bool isHeavyTool(const QString& name, const ToolExecutor::ToolArgs& args);
bool isLocalOnlyCommand(const QString& command);
bool isAppleProjectType(const QString& type);
// A local folder inside a Projects or Desktop folder maps to the folder of the same name
// in the remote home folder; any other path is used as it is.
QString mapToRemotePath(const QString& path);
// The remote shell text that builds a project of `type` in `remotePath`.
QString remoteBuildScript(const QString& type, const QString& remotePath);
// The remote command line for a heavy tool call; none when the call stays here.
std::optional<QString> remoteCommand(const QString& name, const ToolExecutor::ToolArgs& args,
                                     const std::optional<QString>& projectRoot);
QString banner(const QString& host);

struct RemoteRun {
    QString host;
    QString command;      // the whole remote command line
    QString gatedCommand; // what the gate rates: the model's own command for a terminal call
    std::optional<QString> projectRoot;
    // The tool whose audit line the run writes, for a command the model wrote; empty for
    // a build script of our own.
    QString auditedTool;
};

// Gates and runs one remote command: the banner and the remote output (a failure when
// the runner on the way failed: its answer begins "Error"), the gate's refusal, or none
// when ssh never reached the host. Blocks (worker threads).
std::optional<ToolResult> runRemotely(const RemoteRun& run, const CancelToken* cancel);

} // namespace RemoteOffloadService
