#pragma once

#include "services/tools/ShellRunner.h"
#include "services/tools/ToolResult.h"

#include <QString>

class CancelToken;

// Builds and packages a project's Windows port with its own scripts, through the shell
// runner, and judges how they ended. The port is made first when it is missing. Block
// (worker threads); every step is posted as a "Windows Build" or "Windows Setup" live
// entry.
namespace WindowsPortBuild {

// "✅ Windows build succeeded\n\n" + the output's last 2,000 characters, or, not ok,
// "❌ Windows build failed\n\n" + advice + "\n\n" + its last 2,400 (or why there is no port).
ToolResult build(const QString& projectPath, const CancelToken* cancel = nullptr);
// The installer, after a build of the port when `localBuild`: "✅ Windows installer build
// succeeded\n\n" + the last 2,200 characters, or, not ok, "❌ Windows setup build
// failed\n\n" + advice + "\n\n" + the last 2,600 (or why there is no port).
ToolResult buildSetup(const QString& projectPath, bool localBuild, const CancelToken* cancel = nullptr);

// A script passed when the runner ran it to its end, it exited with status zero and its
// output holds, in any letter case, no "error:": the scripts carry on past a failed
// compiler step, whose words are then the only sign of it.
bool succeeded(const ToolExecutor::TerminalRun& run);
// One line of advice for a failed output: the first row of a fixed table whose words it
// holds (a missing .NET SDK, the MAUI workload, an installer compiler, the payload),
// else the general hint.
QString actionableError(const QString& output);

} // namespace WindowsPortBuild
